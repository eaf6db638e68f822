#pragma once
// The modal dialogs on Qt Widgets: message and input boxes, the popup menus,
// the open, save, colour and print dialogs. Each is one ScriptedWait: the
// scripted user answers on the real widgets, or a person does.

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/Platform.h"

class QInputDialog;
class QMenu;
class QPrinter;

namespace tarven {

class QtSession;

class QtDialogs : public ModalDialogs {
 public:
  explicit QtDialogs(QtSession& session);
  ~QtDialogs() override;

  MessageResult messageBox(MessageKind kind, const std::string& text,
                           MessageButtons buttons) override;
  std::string inputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override;
  int popupMenu(PopupMenuKind kind, const std::vector<PopupItem>& items, int x, int y) override;
  std::optional<std::string> openFileDialog(const std::string& caption) override;
  std::optional<std::string> saveFileDialog(const std::string& caption) override;
  std::optional<std::uint32_t> colorDialog(std::uint32_t initial) override;

  // The print dialog of an output console: sets up `printer`; false when
  // cancelled. Called inside the console's menu handler.
  bool printDialog(QPrinter& printer, const std::string& consoleCaption);

 private:
  std::optional<std::string> fileDialog(const std::string& caption, bool save);
  QMenu* menu(PopupMenuKind kind, const std::vector<PopupItem>& items);
  QInputDialog& inputDialog();

  QtSession& session_;
  std::unique_ptr<QInputDialog> input_;  // every input box, made at the first
  std::unique_ptr<QWidget> menuForm_;    // TMenuForm: holds the popup menus, never shown
  std::map<PopupMenuKind, QMenu*> menus_;
  std::map<PopupMenuKind, std::vector<PopupItem>> menuItems_;  // what each menu holds
};

}  // namespace tarven
