// TMainForm's layout: the controls built in code by a few create...() helpers, with their
// captions, fonts, colours and placements.

#include "window/UInaccur.h"

#include "calc/Fields.h"
#include "calc/Rules.h"
#include "chart/ChartSeries.h"
#include "chart/DeviationChart.h"
#include "table/MeasurementGrid.h"
#include "widgets/HelpView.h"
#include "widgets/LinkLabel.h"
#include "widgets/Look.h"
#include "widgets/ValueList.h"
#include "window/ExportMethods.h"
#include "window/ItogPanel.h"
#include "window/WorkPanel.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QShortcut>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

template <class W> W *named(W *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame *panel(QWidget *parent, const char *name) {
    auto *frame = named(new QFrame(parent), name);
    frame->setFrameShape(QFrame::NoFrame);
    return frame;
}

// A raised outer and a lowered inner bevel, one pixel each.
QFrame *beveledPanel(QWidget *parent, const char *name) {
    auto *frame = named(new QFrame(parent), name);
    frame->setFrameStyle(QFrame::Box | QFrame::Raised);
    frame->setLineWidth(1);
    frame->setMidLineWidth(0);
    return frame;
}

// A panel that shows only its caption, centred, inside a one-pixel raised bevel.
QLabel *captionPanel(QWidget *parent, const char *name, const QString &caption, int height) {
    auto *label = named(new QLabel(caption, parent), name);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(height);
    return label;
}

QVBoxLayout *columnLayout(QWidget *owner) {
    auto *column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QToolButton *flatButton(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *button = named(new QToolButton(parent), name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    button->setFont(Look::font("MS Sans Serif", 11));
    Look::setTextColor(button, Look::Maroon);
    return button;
}

// A button that runs `action` but keeps its own caption. QToolButton::setDefaultAction would
// copy the action's text and enabled state back on every change of the action, undoing a
// caption of the button's own and a button disabled by itself.
void bindToAction(QToolButton *button, QAction *action) {
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(action->isEnabled());
}

// Gives a command button its keys: the first is the button's own shortcut, which is what
// assistive technology announces as its key binding; the others click it too. The tooltip
// names them all.
void giveKeys(QToolButton *button, const QList<QKeySequence> &keys) {
    button->setShortcut(keys.front());
    QStringList names;
    for (const QKeySequence &key : keys) {
        names << key.toString(QKeySequence::NativeText);
        if (key == keys.front())
            continue;
        auto *shortcut = new QShortcut(key, button->window());
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    }
    button->setToolTip(button->text() + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                       u')');
}

// One of the program's own pictures, read by the built-in PNG reader alone: told the format,
// QPixmap::load would still load every image plugin to ask whether it reads PNG too.
QPixmap resourcePng(const QString &path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImageReader(&reader);
}

// The window is a frame to assistive technology, as a main window is.
QAccessibleInterface *frameFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("TMainForm") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent) {
    static const bool frameRole = [] {
        QAccessible::installFactory(frameFactory);
        return true;
    }();
    Q_UNUSED(frameRole);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Расчет погрешностей прямых измерений"));
    setWindowIcon(QIcon(resourcePng(QStringLiteral(":/resources/mirelo.png"))));
    setFont(Look::font("MS Sans Serif", 11));
    // The whole palette, not only the window's colour: a desktop theme would put its own base
    // and selection colours under the fixed text colours. Every panel takes it over.
    setPalette(Look::palette());
    setAutoFillBackground(true);
    Look::keepToolTipsInLook();
    createActions();

    auto *column = columnLayout(this);
    createTopBar();
    column->addWidget(TopPnl);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    LeftPnl = panel(this, "LeftPnl");
    LeftPnl->setFixedWidth(24);
    RightPnl = panel(this, "RightPnl");
    RightPnl->setFixedWidth(24);
    createBase();
    setupHelpPanel();
    middle->addWidget(LeftPnl);
    middle->addWidget(BasePnl, 1);
    middle->addWidget(RightPnl);
    column->addLayout(middle, 1);

    createBottomBar();
    column->addWidget(BottonPnl);

    setTabOrder(ResList, DatGrid);
    setTabOrder(DatGrid, HelpRed);
    setTabOrder(HelpRed, Proba);
    setTabOrder(Proba, demoCheck);
    setupItogPanel();
    setAccessibleTexts();

    resize(ClientSize);
    applyLayoutNow(this);
    keepCommandsInside();
    connectHandlers();
    setupWorkPanel();
    Export = new ResultExport(this);
    FormCreate(this);
}

TMainForm::~TMainForm() {
    // Hidden while this is still whole, the link reports a pending leave to its handler here
    // (giving the hand cursor back), not to a half-destroyed window.
    hide();
}

void TMainForm::createActions() {
    Step1 = named(new QAction(QStringLiteral("Шаг 1"), this), "Step1");
    Step2 = named(new QAction(QStringLiteral("Дисперсия"), this), "Step2");
    Step3 = named(new QAction(QStringLiteral("Результат"), this), "Step3");
    Help = named(new QAction(QStringLiteral("Справка"), this), "Help");
    Itog = named(new QAction(QStringLiteral("Итог…"), this), "Itog");
    Itog->setShortcut(QKeySequence(Qt::Key_F6));
    addAction(Itog);
    WorkAction = named(new QAction(QStringLiteral("Работа…"), this), "WorkAction");
    WorkAction->setShortcut(QKeySequence(Qt::Key_F7));
    addAction(WorkAction);
}

void TMainForm::createTopBar() {
    TopPnl = panel(this, "TopPnl");
    TopPnl->setFixedHeight(64);
    auto *row = new QHBoxLayout(TopPnl);
    row->setContentsMargins(0, 0, 0, 0);
    RxSplitter2 = named(new QSplitter(Qt::Horizontal, TopPnl), "RxSplitter2");
    RxSplitter2->setHandleWidth(13);
    RxSplitter2->setChildrenCollapsible(false);
    row->addWidget(RxSplitter2);

    LogoPnl = panel(RxSplitter2, "LogoPnl");
    Image1 = named(new QLabel(LogoPnl), "Image1");
    Image1->setPixmap(resourcePng(QStringLiteral(":/resources/logo.png")));
    Image1->setAlignment(Qt::AlignCenter);
    // Narrower than the picture it stays: the picture is cut at the sides, as it is at the
    // top and bottom by the panel's height.
    Image1->setMinimumSize(1, 1);
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    columnLayout(LogoPnl)->addWidget(Image1);

    // The address as people write it: no scheme, no closing slash.
    const QUrl address(QStringLiteral(MIRELO_URL));
    QString caption = address.host() + address.path();
    if (caption.endsWith(u'/'))
        caption.chop(1);
    URL = named(new LinkLabel(caption, LogoPnl), "URL");
    URL->setGeometry(22, 40, 171, 24);
    URL->setFont(Look::font("MS Sans Serif", 19));
    // Wider where the system's face for the family is wider, so the address is never cut.
    URL->resize(qMax(URL->width(), URL->sizeHint().width()), URL->height());
    Look::setTextColor(URL, Look::Maroon);
    URL->raise();

    ToolPnl = panel(RxSplitter2, "ToolPnl");
    LbResult = named(new QLabel(QStringLiteral("Результат:"), ToolPnl), "LbResult");
    LbResult->setFont(Look::font("MS Sans Serif", 19));
    Look::setTextColor(LbResult, Look::Navy);
    // The layout holds the caption at 136,16 at the size of its text, so it grows with it.
    LbResult->setMinimumSize(1, 1);
    auto *resultPlace = columnLayout(ToolPnl);
    resultPlace->setContentsMargins(136, 16, 0, 0);
    resultPlace->addWidget(LbResult, 0, Qt::AlignLeft | Qt::AlignTop);
    resultPlace->addStretch(1);

    demoCheck = named(new QCheckBox(QStringLiteral("Деморежим"), ToolPnl), "demoCheck");
    demoCheck->setGeometry(0, 24, 113, 17);
    demoCheck->setFont(Look::font("MS Sans Serif", 11));
    Look::setTextColor(demoCheck, Look::Maroon);

    RxSplitter2->addWidget(LogoPnl);
    RxSplitter2->addWidget(ToolPnl);
    RxSplitter2->setStretchFactor(0, 0);
    RxSplitter2->setStretchFactor(1, 1);
    RxSplitter2->setSizes({209, ClientSize.width() - 209 - 13});
}

void TMainForm::createBottomBar() {
    BottonPnl = panel(this, "BottonPnl");
    BottonPnl->setFixedHeight(42);
    Label1 = named(new QLabel(QStringLiteral("Доверительная вероятность"), BottonPnl), "Label1");
    Label1->setFont(Look::font("MS Sans Serif", 11));
    Look::setTextColor(Label1, Look::Maroon);
    Label1->move(40, 8);
    Label1->adjustSize();

    Proba = named(new QComboBox(BottonPnl), "Proba");
    Proba->setEditable(true);
    Proba->setInsertPolicy(QComboBox::NoInsert);
    // Typed text stays as typed: inline completion would change it a second time per key.
    Proba->setCompleter(nullptr);
    Proba->addItems(ProbabilityTexts());
    Proba->setCurrentIndex(0);
    Proba->setFrame(false);
    Proba->setFont(Look::font("MS Sans Serif", 11));
    Look::setTextColor(Proba, Look::Maroon);
    Proba->setGeometry(208, 8, 48, 22);
    Label1->setBuddy(Proba);

    bbAbout = flatButton(BottonPnl, "bbAbout", QStringLiteral("О программе"), {296, 8, 89, 22});
    bbHelp = flatButton(BottonPnl, "bbHelp", Help->text(), {392, 8, 60, 22});
    bindToAction(bbHelp, Help);
    bbResult = flatButton(BottonPnl, "bbResult", QStringLiteral("Расчитать"), {496, 8, 60, 22});
    bindToAction(bbResult, Step3);
    bbUpdate = flatButton(BottonPnl, "bbUpdate", QStringLiteral("Обновить"), {568, 8, 60, 22});
    bbClose = flatButton(BottonPnl, "bbClose", QStringLiteral("Закрыть"), {640, 8, 60, 22});
    // In the free space at the bar's right end, so that no described button moves.
    bbItog = flatButton(BottonPnl, "bbItog", QStringLiteral("Итог"), {702, 8, 42, 22});
    bindToAction(bbItog, Itog);
    bbItog->setToolTip(QStringLiteral("Итог (F6)"));
    // The bar's other free end, left of the probability's label.
    bbWork = flatButton(BottonPnl, "bbWork", QStringLiteral("Работа"), {0, 8, 40, 22});
    bindToAction(bbWork, WorkAction);
    bbWork->setToolTip(QStringLiteral("Работа (F7)"));

    // The buttons take no focus, so these keys are how the keyboard reaches them.
    giveKeys(bbResult, {QKeySequence(Qt::Key_F9), QKeySequence(Qt::CTRL | Qt::Key_Return)});
    giveKeys(bbUpdate, {QKeySequence(Qt::Key_F5)});
    giveKeys(bbHelp, {QKeySequence(Qt::Key_F1)});
    giveKeys(bbAbout, {QKeySequence(Qt::SHIFT | Qt::Key_F1)});
    giveKeys(bbClose, {QKeySequence(Qt::CTRL | Qt::Key_Q)});
}

void TMainForm::createBase() {
    BasePnl = panel(this, "BasePnl");
    BasePnl->setFont(Look::font("MS Sans Serif", 11));
    Look::setTextColor(BasePnl, Look::Purple);
    auto *row = new QHBoxLayout(BasePnl);
    row->setContentsMargins(0, 0, 0, 0);
    RxSplitter1 = named(new QSplitter(Qt::Horizontal, BasePnl), "RxSplitter1");
    RxSplitter1->setHandleWidth(24);
    RxSplitter1->setChildrenCollapsible(false);
    row->addWidget(RxSplitter1);

    // A table view measures its header with the font it inherits as it is built: given the
    // table's own font here, it loads no font engine that nothing shows.
    DatPnl = beveledPanel(RxSplitter1, "DatPnl");
    DatPnl->setFont(Look::font("System", 13, true));
    auto *data = columnLayout(DatPnl);
    Panel1 = captionPanel(DatPnl, "Panel1", QStringLiteral("Панель Данных"), 39);
    Panel1->setFont(Look::font("Times New Roman", 16));
    Look::setTextColor(Panel1, Look::Navy);
    DatGrid = named(new MeasurementGrid(DatPnl), "DatGrid");
    DatGrid->setFrameShape(QFrame::NoFrame);
    DatGrid->setShowGrid(true);
    DatGrid->setFont(DatPnl->font());
    DatGrid->horizontalHeader()->setFont(DatGrid->font());
    Look::setTextColor(DatGrid, Look::Navy);
    Look::setBackground(DatGrid, QPalette::Base, Look::WindowColor);
    // Unfocused in working mode, the selected cell shows the highlight with the table's navy
    // text: a light highlight suits that, and navy on it suits the focused table too.
    Look::setHighlight(DatGrid, Look::LightHighlight, Look::Navy);
    data->addWidget(Panel1);
    data->addWidget(DatGrid, 1);

    // The help panel lies in the same cell as the result panel, above it, and covers it
    // while it is shown.
    auto *resultArea = named(new QWidget(RxSplitter1), "ResultArea");
    auto *stack = new QGridLayout(resultArea);
    stack->setContentsMargins(0, 0, 0, 0);
    ResultPnl = beveledPanel(resultArea, "ResultPnl");
    ResultPnl->setFont(Look::font("System", 12, true));
    auto *resultColumn = columnLayout(ResultPnl);
    Panel3 = panel(ResultPnl, "Panel3");
    Panel3->setFont(BasePnl->font());
    Panel3->setFixedHeight(188);
    auto *chartColumn = columnLayout(Panel3);
    Panel2 = captionPanel(Panel3, "Panel2", QStringLiteral("Разброс результатов измерений"), 33);
    Panel2->setAutoFillBackground(true);
    Look::setBackground(Panel2, QPalette::Window, Look::Fuchsia);
    Look::setTextColor(Panel2, Qt::white);
    chartColumn->addWidget(Panel2);
    createChart();
    chartColumn->addWidget(Chart1, 1);

    ResList = named(new ValueList(ResultPnl), "ResList");
    ResList->setFrameShape(QFrame::NoFrame);
    ResList->setFont(ResultPnl->font());
    ResList->horizontalHeader()->setFont(ResList->font());
    Look::setTextColor(ResList, Look::Navy);
    Look::setBackground(ResList, QPalette::Base, Look::WindowColor);
    // The rows keep their given height in any style: a style's larger minimum (Windows') would
    // push the last rows out of sight.
    ResList->verticalHeader()->setMinimumSectionSize(1);
    ResList->verticalHeader()->setDefaultSectionSize(18);
    ResList->horizontalHeader()->setFixedHeight(18);
    resultColumn->addWidget(Panel3);
    resultColumn->addWidget(ResList, 1);

    HelpRed = named(new HelpView(resultArea), "HelpRed");
    HelpRed->hide();
    ItogPnl = new ItogPanel(resultArea);
    ItogPnl->hide();
    WorkPnl = new WorkPanel(resultArea);
    WorkPnl->hide();
    stack->addWidget(ResultPnl, 0, 0);
    stack->addWidget(HelpRed, 0, 0);
    stack->addWidget(ItogPnl, 0, 0);
    stack->addWidget(WorkPnl, 0, 0);

    RxSplitter1->addWidget(DatPnl);
    RxSplitter1->addWidget(resultArea);
    RxSplitter1->setStretchFactor(0, 0);
    RxSplitter1->setStretchFactor(1, 1);
    RxSplitter1->setSizes({247, ClientSize.width() - 2 * 24 - 247 - 24});
}

void TMainForm::createChart() {
    Chart1 = named(new DeviationChart(Panel3), "Chart1");
    Chart1->setTitleFont(Look::font("Arial", 11));
    Chart1->setLegendFont(Look::font("Arial", 11));
    Chart1->setAxisFont(Look::font("Arial", 11));
    Chart1->setAxisTitleFont(Look::font("Arial", 13));
    Series1 = Chart1->addSeries(QStringLiteral("(x - <x>)"), Look::Series1Color,
                                DeviationChart::HorizontalAxis::Top);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series2 = Chart1->addSeries(QStringLiteral("<x>"), QColor(Qt::yellow),
                                DeviationChart::HorizontalAxis::Bottom);
    Series2->setObjectName(QStringLiteral("Series2"));
}

void TMainForm::setAccessibleTexts() {
    DatGrid->setAccessibleName(QStringLiteral("Таблица измерений"));
    ResList->setAccessibleName(QStringLiteral("Результаты расчёта"));
    Proba->setAccessibleName(Field::Probability.label);
    Chart1->setAccessibleName(QStringLiteral("График разброса результатов измерений"));
    HelpRed->setAccessibleName(QStringLiteral("Справка и сведения о программе"));
    Image1->setAccessibleName(QStringLiteral("Логотип Mirelo"));
}

void TMainForm::applyLayoutNow(QWidget *widget) {
    if (QLayout *layout = widget->layout()) {
        layout->invalidate();
        layout->activate();
    }
    if (auto *splitter = qobject_cast<QSplitter *>(widget))
        splitter->refresh();
    const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // A hidden panel (the help, «Итог») is laid out when it is first shown.
    for (QWidget *child : children) {
        if (!child->isWindow() && !child->isHidden())
            applyLayoutNow(child);
    }
}
