#pragma once

#include "FileDialog.h"
#include "ui_Unit1.h"

#include <QMainWindow>

// The main window: the components of its layout and the five menu handlers.
class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

public slots:
    void C1Click();
    void ASX11Click();
    void ASX21Click();
    void ASX22Click();
    void N2Click();

public:
    FileDialog OpenDialog1{this, FileDialog::Kind::Open};
    FileDialog SaveDialog1{this, FileDialog::Kind::Save};
    FileDialog OpenDialog2{this, FileDialog::Kind::Open};
    FileDialog SaveDialog2{this, FileDialog::Kind::Save};
};

extern TForm1* Form1;
