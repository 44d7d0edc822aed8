// Deck commands given in the detached panel window. Unlike the secondary
// windows, the panel window keeps its deck window, attaches in every draw in
// which it takes commands a handler for each command its deck takes then,
// passes on the command it received and lets a command the deck no longer
// takes travel on to the application's listeners.
#pragma once

#include <QPointer>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_ui/update.h"
#include "ov_ui/window.h"
#include "ov_views/shell/secondary_menus/deck_window.h"

namespace ov_views::shell::panel_window {

// The forwarded command names, in the order their handlers are attached:
// those of the secondary windows.
std::span<const std::string_view> forwarded_commands();

// Attaches one forwarding handler per forwarded command to `root`. They last
// as long as the returned subscriptions: until the next draw replaces them.
std::vector<ov_ui::Subscription> forward_deck_actions(QWidget* root, const ov_ui::WindowHandle<>& deck_window,
                                                      const QPointer<QWidget>& deck_focus);

// The keys' part of the panel window's draw. While the model host records a
// modal, the root has no key context and nothing is forwarded; otherwise it
// takes the context "Orvelune" and, when the deck view of `deck_window` could
// be read, forwards to it.
std::vector<ov_ui::Subscription> take_deck_commands(
    QWidget* root, bool modal, const ov_ui::WindowHandle<>& deck_window,
    const ov_core::Result<secondary_menus::DeckView, std::string>& deck);

}  // namespace ov_views::shell::panel_window
