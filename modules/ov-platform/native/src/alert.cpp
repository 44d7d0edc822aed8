/*
 * Builds the whole alert in its constructor and turns each button press into the dialog's result
 * code, so whoever shows it can read the choice from that result.
 */
#include "alert.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ov_platform::native {

Alert::Alert(const QString& id, const QString& message, const QString& informative,
             const std::vector<AlertButton>& buttons, QWidget* accessory) {
  setObjectName(id);
  setWindowTitle(message);
  setMinimumWidth(340);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(10);
  auto* title = new QLabel(message, this);
  title->setObjectName(id + "/message");
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  title->setWordWrap(true);
  layout->addWidget(title);
  auto* text = new QLabel(informative, this);
  text->setObjectName(id + "/informative");
  text->setWordWrap(true);
  layout->addWidget(text);
  if (accessory != nullptr) layout->addWidget(accessory, 0, Qt::AlignLeft);
  auto* box = new QDialogButtonBox(this);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    // The roles let the box place the buttons as the platform expects, so their order on screen
    // can differ from the list's.
    auto* button = box->addButton(buttons[i].title, i == 0 ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole);
    button->setObjectName(buttons[i].id);
    button->setDefault(i == 0);
    button->setAutoDefault(i == 0);
    // The code follows the place in the list, not on screen: the second button ends the alert with
    // 1001. Starting at 1000 keeps clear of QDialog's own 0 and 1.
    const int response = kFirstButton + static_cast<int>(i);
    connect(button, &QPushButton::clicked, this, [this, response] { done(response); });
  }
  layout->addWidget(box);
}

}  // namespace ov_platform::native
