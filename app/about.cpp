#include "app/about.hpp"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include "app/icons.hpp"

namespace korvan::app {

namespace {

// Room for the notices' two lines below the comments.
constexpr int kNoticesHeight = 30;

}  // namespace

QString ThirdPartyNoticesPath() {
#ifdef Q_OS_WIN
  return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/THIRD-PARTY-NOTICES.txt"));
#else
  return QStringLiteral(KORVAN_NOTICES_FILE);
#endif
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(tr("About KORVAN File Converter"));
  setFixedSize(298, 218 + kNoticesHeight);
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  QPalette black = palette();
  black.setColor(QPalette::WindowText, Qt::black);
  setPalette(black);

  Panel1.setObjectName(QStringLiteral("Panel1"));
  Panel1.setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1.setGeometry(8, 8, 281, 161 + kNoticesHeight);

  ProgramIcon.setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon.setGeometry(8, 14, 145, 66);
  ProgramIcon.setPixmap(korvan::app::ProgramPicture(QSize(145, 66)));

  // The labels stand right of the picture, moved left where the font is too
  // wide for the panel.
  const auto placeLabel = [this](QLabel& label, const QString& text, int top) {
    label.setText(text);
    label.adjustSize();
    label.move(std::min(168, Panel1.width() - 6 - label.width()), top);
  };
  ProductName.setObjectName(QStringLiteral("ProductName"));
  placeLabel(ProductName, tr("KORVAN File Converter"), 16);
  Version.setObjectName(QStringLiteral("Version"));
  placeLabel(Version, tr("Version 1.0.5"), 35);

  Comments.setObjectName(QStringLiteral("Comments"));
  Comments.setText(
      tr("Converts the records of event-monitor recordings (.esd) into CSV files and workbooks "
         "that a spreadsheet or a data tool can read. The recording itself is never changed."));
  Comments.setWordWrap(true);
  Comments.setGeometry(8, 85, 265, 68);
  Comments.setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Where the licences of the libraries and fonts it is built with are; the
  // name opens the file.
  const QString notices = ThirdPartyNoticesPath();
  Notices.setObjectName(QStringLiteral("Notices"));
  Notices.setText(
      tr("Third-party software and its licences: %1")
          .arg(QStringLiteral("<a href=\"%1\">%2</a>")
                   .arg(QUrl::fromLocalFile(notices).toString(), notices.toHtmlEscaped())));
  Notices.setTextFormat(Qt::RichText);
  Notices.setOpenExternalLinks(true);
  Notices.setWordWrap(true);
  Notices.setGeometry(8, 153, 265, kNoticesHeight + 4);
  Notices.setAlignment(Qt::AlignLeft | Qt::AlignTop);

  OKButton.setObjectName(QStringLiteral("OKButton"));
  OKButton.setText(tr("OK"));
  OKButton.setGeometry(120, 178 + kNoticesHeight, 65, 33);
  OKButton.setDefault(true);
  OKButton.setFocus();
  connect(&OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace korvan::app
