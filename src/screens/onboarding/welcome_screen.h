#pragma once
// The first screen when nobody is signed in ("/welcome"), and where signing out returns: the
// product and one action, "Login to Dashboard". Desktop (drawn wholly in the light theme):
// the green brand panel with its dot grid and three feature cards, and a white panel with the
// logo and the button, which puts the login screen in this screen's place. Narrow (following
// the system's theme): one column with the feature pills; the button opens the login screen
// on top of this one.
#include "screens/auth/sign_in_parts.h"

#include <QWidget>

namespace dk {

class FilledButton;

class WelcomeScreen : public ResponsiveScreen
{
    Q_OBJECT
public:
    explicit WelcomeScreen(QWidget *parent = nullptr);
    ~WelcomeScreen() override;

    FilledButton *loginButton() const;

private:
    QWidget *buildLayout(bool desktop) override;
    void openLogin(bool desktop);
};

} // namespace dk
