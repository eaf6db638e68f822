#pragma once
// The graphics dialog as a script speaks of it: a `dialog ...` line read
// into the command that both frontends apply to their own controls.

#include <string>
#include <vector>

#include "platform/UserScript.h"

namespace tarven {

// Throws std::invalid_argument saying what is wrong with the line.
DialogCommand ParseDialogCommand(const std::string& text);

// A `dialog ...` answer read for a view. Throws ScriptError for a line that
// does not parse or a dialog that is not shown.
ScriptedDialogCommand ReadScriptedDialogCommand(const Answer& answer, const std::string& scriptName,
                                                bool dialogShown);

}  // namespace tarven
