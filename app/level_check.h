#pragma once
// `haulway --check-level FILE` and `--check-levels`: the level checker's verdicts, one JSON line
// per layout on stdout ({"file":..., "ok":true} or {"file":..., "ok":false, "errors":[...]}).
#include "app/options.h"

// Checks the layouts `options` names; 0 when every one is sound, 2 when a file cannot be read,
// else 1.
int runLevelChecks(const RunOptions& options);
