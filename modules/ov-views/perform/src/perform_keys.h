// The performance views' keys and printed legends.
#pragma once
#include <QColor>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_model/session/id.h"
#include "ov_views/perform/perform.h"

namespace ov_views::shell::perform {

// A key that sends `intent` through the one dispatch road, with the press
// click unless a dialog is up.
ov_ui::deck::keys::Key::Props key_sized(const std::shared_ptr<model_host::ModelHost>& host, std::string id,
                                        QString label, PerformIntent intent, bool enabled, bool compact);

// Makes a performance key learnable by a MIDI controller as the action of
// its intent, or another control as the action named; without an action it
// stays plain. Views call it on every render.
void make_learnable(QWidget* key, model_host::ModelHost& host, const PerformIntent& intent);
void make_learnable(QWidget* control, model_host::ModelHost& host, std::optional<std::string> action);

// The press click of performance keys and of the dock's own keys.
ov_ui::deck::keys::FeedbackHandler key_feedback(const std::shared_ptr<model_host::ModelHost>& host);

// #E3E2DD on the black finish, #21201F on the silver one.
QColor panel_ink();
// An 8 px printed caption ("LAUNCH", "SET").
ov_ui::deck::DeckText::Props printed_legend(const QString& text);

// Drags a session look from `source` as the look drag payload.
void drag_session_look(QWidget* source, const ov_model::session::Id& look);

inline QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace ov_views::shell::perform
