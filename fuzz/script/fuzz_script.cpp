// The scripted user's reader: any bytes are either a script or a clear
// ScriptError, and a script answers any sequence of waits (its dialog lines
// read as the graphics dialog reads them) without crashing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/script/DialogCommand.h"
#include "platform/script/ScriptedUser.h"

using namespace tarven;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<ScriptedUser> user;
  try {
    user = ScriptedUser::fromText(text);
  } catch (const ScriptError&) {
    return 0;
  }
  const Interaction kinds[] = {Interaction::StatusOK, Interaction::MessageBox,
                               Interaction::InputBox, Interaction::PopupMenu,
                               Interaction::OpenFile, Interaction::Color,
                               Interaction::Print,    Interaction::GraphicsDialog};
  for (int i = 0; i < 64 && !user->exhausted(); ++i) {
    (void)user->deedsDue(i % 3 ? PumpPoint::Activation : PumpPoint::Other);
    InteractionInfo info;
    info.kind = kinds[(i + size) % (sizeof kinds / sizeof kinds[0])];
    info.buttons = static_cast<MessageButtons>(i % 3);
    info.codes = {1, 2, 3};
    try {
      if (auto a = user->answerFor(info)) {
        (void)describeAnswer(*a);
        // A dialog line is read as the dialog's views read it.
        if (a->kind == Answer::Kind::Dialog)
          (void)ReadScriptedDialogCommand(*a, user->name(), true);
      }
    } catch (const ScriptError&) {
      return 0;
    }
  }
  return 0;
}
