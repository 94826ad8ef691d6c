#pragma once

#include <QMainWindow>

#include <memory>

class FileDialog;

namespace Ui {
class TForm1;
}

// The main window: the components of its layout and the five menu
// handlers. The components keep their layout names as object names.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

public slots:
    void C1Click();
    void ASX11Click();
    void ASX21Click();
    void ASX22Click();
    void N2Click();

private:
    std::unique_ptr<Ui::TForm1> ui;
    FileDialog* OpenDialog1;
    FileDialog* SaveDialog1;
    FileDialog* OpenDialog2;
    FileDialog* SaveDialog2;
};
