#pragma once
// Changing the language while the game runs: the texts already on show follow at once.
#include <string>

namespace hw {

// Shows `code`'s catalogue from now on (translation::setLanguage: "" for the source strings)
// and rewrites every text component of the loaded scenes, shown or not, that holds a text made
// by tr() in the language before, in the new one. True when `code`'s catalogue is in use.
bool switchLanguage(const std::string& code);

} // namespace hw
