// The About box: product name, version, a notice and where the third-party
// notices are; OK closes it.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace korvan::app {

// The third-party notices installed with the program: beside it on Windows,
// among the package's documents elsewhere.
QString ThirdPartyNoticesPath();

class TAboutBox final : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

 private:
  QFrame Panel1{this};
  QLabel ProgramIcon{&Panel1};
  QLabel ProductName{&Panel1};
  QLabel Version{&Panel1};
  QLabel Comments{&Panel1};
  QLabel Notices{&Panel1};
  QPushButton OKButton{this};
};

}  // namespace korvan::app
