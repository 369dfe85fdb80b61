// The About box: product name, version and a notice; OK closes it.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace korvan::app {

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
  QPushButton OKButton{this};
};

}  // namespace korvan::app
