// Start-up probe: the program's window, built as main() builds it, until its first frame.

#include "bench/FirstFrame.h"
#include "widgets/ErrorBox.h"
#include "widgets/Translations.h"
#include "window/UInaccur.h"

int main(int argc, char *argv[]) {
    const long long start = bench::processStartNs(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(ApplicationTitle);
    InstallRussianQtTranslation(&app);

    TMainForm MainForm;
    bench::FirstFrameProbe probe(&MainForm, start);
    MainForm.show();
    return QApplication::exec();
}
