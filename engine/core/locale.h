#pragma once
// The system locale as the environment gives it (LC_ALL, then LC_MEASUREMENT, then LANG, the
// first that is set): what a game may take its first choice of units from.
#include <string>

namespace hw {

// The territory of the measurement locale, upper case: "US" for "en_US.UTF-8", "" for "C",
// "POSIX" or none set.
std::string measurementTerritory();

} // namespace hw
