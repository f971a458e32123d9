#pragma once
// Qt's own texts (context menus, dialog buttons) in Russian, as the rest of the interface,
// whatever the system's locale.

class QCoreApplication;

// Installs Qt's Russian translation into `app`; false when it is not installed on this system.
bool InstallRussianQtTranslation(QCoreApplication *app);
