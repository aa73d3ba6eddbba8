// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>

namespace korvane {

// Sets up stock Qt widgets so that handlers can rely on when their signals come, with helpers for
// fonts and for numbers attached to a control. A tag and a help topic are dynamic Qt properties,
// so no subclass is needed to carry them, and one that was not set reads as 0. The classes fix
// focus, range and keys in their constructors and event handlers, and narrow Qt's signals to
// changed() or chosen() where Qt's own say too much.
QFont PixelFont(const QString& family, int pixels, bool bold) {
  QFont font;
  font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                    QStringLiteral("Sans Serif")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

int Tag(const QObject* control) {
  return control ? control->property("Tag").toInt() : 0;
}
void SetTag(QObject* control, int tag) {
  control->setProperty("Tag", tag);
}

int HelpContext(const QWidget* control) {
  return control->property("HelpContext").toInt();
}
void SetHelpContext(QWidget* control, int context) {
  control->setProperty("HelpContext", context);
}

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  setCheckable(true);
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
}

void SpeedButton::setPictures(const QString& up, const QString& down) {
  QIcon icon;
  icon.addFile(up, QSize(), QIcon::Normal, QIcon::Off);
  icon.addFile(down, QSize(), QIcon::Normal, QIcon::On);
  setIcon(icon);
}

BitmapButton::BitmapButton(const QString& picture, QWidget* parent) : QToolButton(parent) {
  setIcon(QIcon(picture));
  setFocusPolicy(Qt::StrongFocus);
}

ChannelGroup::ChannelGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  for (int i = 0; i < 16; ++i) {
    auto* entry = new QRadioButton(QString::number(i + 1), this);
    entry->setFocusPolicy(Qt::TabFocus);
    entries_.addButton(entry, i);
  }
  entries_.button(0)->setChecked(true);
  // A new choice toggles two entries, the old one off and the new one on; taking the one that goes
  // on gives a single changed().
  connect(&entries_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) emit changed();
  });
}

// The entries share the group's inner area evenly, four columns of four, numbered down
// each column, as a fixed-size window expects.
void ChannelGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  const int top = title().isEmpty() ? 4 : fontMetrics().height() + 1;
  // A width of 200 gives (200 - 6 - 2) / 4 = 48, so index 5, the entry "6", sits in column 1, row
  // 1, at x 54.
  const int left = 6, columnWidth = (width() - left - 2) / 4, rowHeight = (height() - top - 3) / 4;
  for (int i = 0; i < 16; ++i) {
    entries_.button(i)->setGeometry(left + (i / 4) * columnWidth, top + (i % 4) * rowHeight,
                                    columnWidth, rowHeight);
  }
}

int ChannelGroup::selectedIndex() const {
  return entries_.checkedId();
}

void ChannelGroup::setSelectedIndex(int index) {
  // Checking the entry that is already checked toggles nothing, so changed() stays silent then.
  entries_.button(std::clamp(index, 0, 15))->setChecked(true);
}

SpinEdit::SpinEdit(int value, QWidget* parent) : QSpinBox(parent) {
  // Set before the value: a QSpinBox starts with 0 to 99 and would cut 500 to 99.
  setRange(10, 1000);
  setSingleStep(10);
  setValue(value);
  lineEdit()->setReadOnly(true);  // typed and pasted text is refused
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      QSpinBox::keyPressEvent(event);
      break;
    default:
      event->ignore();  // typing changes nothing; Tab and F1 go on to the window
  }
}

void SpinEdit::wheelEvent(QWheelEvent* event) {
  // The ignored event goes on to the parent, so scrolling over the field leaves its value alone.
  event->ignore();
}

DropDownList::DropDownList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setInsertPolicy(QComboBox::InsertAtBottom);
  // activated follows the user's choice, even of the entry already shown; currentIndexChanged
  // would also follow code.
  connect(this, &QComboBox::activated, this, &DropDownList::chosen);
}

}  // namespace korvane
