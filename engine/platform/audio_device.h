#pragma once
// The sound card: OpenAL Soft plays what the audio sources play (engine/audio/audio_source.h).
// The sources keep the timing; after every frame the device starts, updates and stops one
// OpenAL source per voice, with gain = volume x listener volume and the voice's pitch. Clips are
// uploaded once, on first use.
//
// OpenAL Soft picks its backend from the environment: ALSOFT_DRIVERS=null gives a silent
// device; ALSOFT_DRIVERS=wave with ALSOFT_CONF naming a config file whose [wave] section says
// `file = /path/out.wav` writes what would be heard to that file, in real time.
namespace hw {

// Opens the default device and joins the frame loop. False when no device could be opened:
// the game goes on silent (sources keep their timing) and the log says so, once per process.
// True at once when a device is already open. Main thread; call after the engine exists.
bool startAudioDevice();
// Stops every sound, frees what was uploaded and closes the device. Safe without one.
void stopAudioDevice();
// True between a successful startAudioDevice and stopAudioDevice.
bool audioDeviceOpen();

} // namespace hw
