// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/Controls.h"
#include "ui/StretchedPicture.h"

namespace korvane {

namespace {

constexpr int kGlyphSize = 18;
constexpr int kGlyphMargin = 2;   // the check mark's distance from the button's left edge
constexpr int kGlyphSpacing = 4;  // between the check mark and the caption

// A push button whose picture keeps a fixed distance from the left edge, the caption
// following it, where a plain push button centres the two together.
class GlyphButton : public QPushButton {
 public:
  GlyphButton(const QIcon& glyph, const QString& caption, QWidget* parent)
      : QPushButton(glyph, caption, parent) {
    setIconSize(QSize(kGlyphSize, kGlyphSize));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect content = rect();
    if (isDown() || isChecked()) {
      content.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    const QRect glyph(content.left() + kGlyphMargin, content.center().y() - kGlyphSize / 2 + 1,
                      kGlyphSize, kGlyphSize);
    icon().paint(&painter, glyph, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect caption(glyph.right() + 1 + kGlyphSpacing, content.top(),
                        content.right() - glyph.right() - kGlyphSpacing, content.height());
    painter.drawItemText(caption, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(),
                         QPalette::ButtonText);

    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
      painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }
};

// A label of the panel: sized to its text, plain text only.
QLabel* PanelLabel(QWidget* panel, const QString& text, int left, int top, const QFont& font) {
  auto* label = new QLabel(text, panel);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->move(left, top);
  label->adjustSize();
  return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("About"));
  // A dialog border with a title but no buttons on it: OK is the only way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(328, 184);
  setFont(PixelFont(QStringLiteral("System"), 16, false));
  QPalette black = palette();
  black.setColor(QPalette::WindowText, Qt::black);
  black.setColor(QPalette::ButtonText, Qt::black);
  setPalette(black);

  const QFont text = PixelFont(QStringLiteral("MS Sans Serif"), 15, true);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(8, 0, 311, 135);
  // Box with a sunken shadow: a lowered outer bevel around a raised inner one.
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setMidLineWidth(0);

  OKButton =
      new GlyphButton(QIcon(QStringLiteral(":/icons/check.svg")), QStringLiteral("OK"), this);
  OKButton->setGeometry(128, 144, 65, 33);
  OKButton->setFont(text);
  OKButton->setDefault(true);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(8, 8, 73, 71);
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(StretchedPicture(QStringLiteral(":/icons/logo.svg"), ProgramIcon->size(),
                                          devicePixelRatioF()));

  ProductName = PanelLabel(Panel1, QStringLiteral("Korvane"), 96, 24, text);
  Version = PanelLabel(Panel1, QStringLiteral("Version " KORVANE_VERSION), 136, 56, text);
  Copyright = PanelLabel(Panel1, QStringLiteral("\u00A9 The Korvane contributors"), 56, 88, text);
  Label1 = PanelLabel(Panel1, QStringLiteral("Free software: GNU GPL 3 or later"), 16, 104, text);
  Label1->setToolTip(
      QStringLiteral("GPL-3.0-or-later: you may share and change Korvane "
                     "under the GNU General Public License, version 3 or later"));
  Label2 = PanelLabel(Panel1, QStringLiteral("for " KORVANE_PLATFORM), 128, 40, text);

  connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
  OKButton->setFocus();
}

void TAboutBox::OKButtonClick() {
  done(QDialog::Accepted);
  if (QWidget* owner = parentWidget()) {
    owner->show();
    owner->raise();
    owner->activateWindow();
  }
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  // There is no cancel button, so Esc means nothing here.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  // Centred on the screen the owner is on, not over the owner.
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
  if (screen) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  OKButton->setFocus();
  QDialog::showEvent(event);
}

}  // namespace korvane
