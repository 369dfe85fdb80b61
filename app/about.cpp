#include "app/about.hpp"

#include "app/icons.hpp"

namespace korvan::app {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(tr("About KORVAN File Converter"));
  setFixedSize(298, 218);
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  QPalette text = palette();
  text.setColor(QPalette::WindowText, Qt::black);
  setPalette(text);

  Panel1.setObjectName(QStringLiteral("Panel1"));
  Panel1.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1.setGeometry(8, 8, 281, 161);

  ProgramIcon.setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon.setGeometry(8, 14, 145, 66);
  ProgramIcon.setPixmap(korvan::app::ProgramPicture(QSize(145, 66)));

  ProductName.setObjectName(QStringLiteral("ProductName"));
  ProductName.setText(tr("KORVAN File Converter"));
  ProductName.move(168, 16);
  ProductName.adjustSize();

  Version.setObjectName(QStringLiteral("Version"));
  Version.setText(tr("Version 1.0.5"));
  Version.move(168, 35);
  Version.adjustSize();

  Comments.setObjectName(QStringLiteral("Comments"));
  Comments.setText(
      tr("Converts the records of event-monitor recordings (.esd) into comma-separated text "
         "that a spreadsheet can read. The recording itself is never changed."));
  Comments.setWordWrap(true);
  Comments.setGeometry(8, 85, 265, 68);
  Comments.setAlignment(Qt::AlignLeft | Qt::AlignTop);

  OKButton.setObjectName(QStringLiteral("OKButton"));
  OKButton.setText(tr("OK"));
  OKButton.setGeometry(120, 178, 65, 33);
  OKButton.setDefault(true);
  OKButton.setFocus();
  connect(&OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace korvan::app
