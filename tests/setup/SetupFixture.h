#pragma once

#include "DworpSetup_KeySelectForm.h"
#include "DworpSetup_MainForm.h"
#include "IniFile.h"
#include "Settings.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

// A settings file in a fresh directory and a dialog opened on it.
class SetupFixture {
public:
    std::string Path() const { return (dir_.path() + "/dworp.ini").toStdString(); }

    void WriteSettings(const std::string& text) const
    {
        std::ofstream out(Path(), std::ios::binary);
        out << text;
    }

    std::string ReadSettings() const
    {
        std::ifstream in(Path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What the game reads from the file.
    GameSettings GameView() const { return ReadGameSettings(IniFile::Load(Path())); }
    IniFile Ini() const { return IniFile::Load(Path()); }

    TMainForm& Open(std::vector<Displays::Mode> modes = {{640, 480, 32, 60}, {800, 600, 32, 60}},
        std::optional<Displays::Mode> desktop = std::nullopt)
    {
        form_ = std::make_unique<TMainForm>(Path(), [modes] { return modes; }, [desktop] { return desktop; });
        form_->show();
        return *form_;
    }

    // Clicks the action's button and runs `act` while the capture dialog is up.
    // Returns whether the dialog had closed by the time `act` returned; a
    // dialog still open is cancelled so that no test can hang on it.
    bool WhileCapturing(int action, const std::function<void(TKeySelectForm&)>& act)
    {
        bool closed = false;
        TKeySelectForm& dialog = *form_->KeySelectForm;
        QTimer::singleShot(0, [&] {
            act(dialog);
            closed = !dialog.isVisible();
            if (!closed)
                dialog.reject();
        });
        form_->ActionButtons[static_cast<size_t>(action)]->click();
        return closed;
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TMainForm> form_;
};
