// Where the editor keeps what it stores of the user's: the recent projects
// and the recovery copy.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/kestrel, or ~/.config/kestrel when that is unset or not
// an absolute path. Not created here.
std::string kestrel_config_folder();
