// TMainForm: the window's layout, its wiring and the handlers that belong to no subsystem.

#include "ui/UInaccur.h"

#include "table/MeasurementGrid.h"
#include "ui/ErrorBox.h"
#include "ui/LinkLabel.h"
#include "ui/ValueList.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedLayout>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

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

QToolButton *flatButton(QWidget *parent, const char *name, const QString &caption, QRect geometry) {
    auto *button = named(new QToolButton(parent), name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    return button;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Расчет погрешностей прямых измерений"));
    createActions();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    createTopBar();
    column->addWidget(TopPnl);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    LeftPnl = panel(this, "LeftPnl");
    LeftPnl->setFixedWidth(24);
    RightPnl = panel(this, "RightPnl");
    RightPnl->setFixedWidth(24);
    createBase();
    middle->addWidget(LeftPnl);
    middle->addWidget(BasePnl, 1);
    middle->addWidget(RightPnl);
    column->addLayout(middle, 1);

    createBottomBar();
    column->addWidget(BottonPnl);

    resize(752, 435);
    layout()->activate();
    connectHandlers();
    FormCreate(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::createActions() {
    Step1 = named(new QAction(QStringLiteral("Шаг 1"), this), "Step1");
    Step2 = named(new QAction(QStringLiteral("Дисперсия"), this), "Step2");
    Step3 = named(new QAction(QStringLiteral("Результат"), this), "Step3");
    Help = named(new QAction(QStringLiteral("Справка"), this), "Help");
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
    auto *logo = new QVBoxLayout(LogoPnl);
    logo->setContentsMargins(0, 0, 0, 0);
    Image1 = named(new QLabel(LogoPnl), "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    logo->addWidget(Image1);
    URL = named(new LinkLabel(QStringLiteral(MIRELO_URL), LogoPnl), "URL");
    URL->setGeometry(22, 40, 171, 24);

    ToolPnl = panel(RxSplitter2, "ToolPnl");
    LbResult = named(new QLabel(QStringLiteral("Результат:"), ToolPnl), "LbResult");
    LbResult->move(136, 16);
    demoCheck = named(new QCheckBox(QStringLiteral("Деморежим"), ToolPnl), "demoCheck");
    demoCheck->setGeometry(0, 24, 113, 17);

    RxSplitter2->addWidget(LogoPnl);
    RxSplitter2->addWidget(ToolPnl);
    RxSplitter2->setSizes({209, 530});
    RxSplitter2->setStretchFactor(1, 1);
}

void TMainForm::createBottomBar() {
    BottonPnl = panel(this, "BottonPnl");
    BottonPnl->setFixedHeight(42);
    Label1 = named(new QLabel(QStringLiteral("Доверительная вероятность"), BottonPnl), "Label1");
    Label1->move(40, 8);
    Proba = named(new QComboBox(BottonPnl), "Proba");
    Proba->setEditable(true);
    Proba->setInsertPolicy(QComboBox::NoInsert);
    Proba->addItems({QStringLiteral("0,90"), QStringLiteral("0,95"), QStringLiteral("0,99")});
    Proba->setCurrentIndex(0);
    Proba->setGeometry(208, 8, 48, 21);
    bbAbout = flatButton(BottonPnl, "bbAbout", QStringLiteral("О программе"), {296, 8, 89, 22});
    bbHelp = flatButton(BottonPnl, "bbHelp", QString(), {392, 8, 60, 22});
    bbHelp->setDefaultAction(Help);
    bbResult = flatButton(BottonPnl, "bbResult", QString(), {496, 8, 60, 22});
    bbResult->setDefaultAction(Step3);
    bbResult->setText(QStringLiteral("Расчитать"));
    bbUpdate = flatButton(BottonPnl, "bbUpdate", QStringLiteral("Обновить"), {568, 8, 60, 22});
    bbClose = flatButton(BottonPnl, "bbClose", QStringLiteral("Закрыть"), {640, 8, 60, 22});
}

void TMainForm::createBase() {
    BasePnl = panel(this, "BasePnl");
    auto *row = new QHBoxLayout(BasePnl);
    row->setContentsMargins(0, 0, 0, 0);
    RxSplitter1 = named(new QSplitter(Qt::Horizontal, BasePnl), "RxSplitter1");
    RxSplitter1->setHandleWidth(24);
    RxSplitter1->setChildrenCollapsible(false);
    row->addWidget(RxSplitter1);

    DatPnl = named(new QFrame(RxSplitter1), "DatPnl");
    DatPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *data = new QVBoxLayout(DatPnl);
    data->setContentsMargins(2, 2, 2, 2);
    data->setSpacing(0);
    Panel1 = named(new QLabel(QStringLiteral("Панель Данных"), DatPnl), "Panel1");
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFixedHeight(39);
    DatGrid = named(new MeasurementGrid(DatPnl), "DatGrid");
    data->addWidget(Panel1);
    data->addWidget(DatGrid, 1);

    // The help panel covers the result area while it is shown.
    auto *results = new QWidget(RxSplitter1);
    auto *stack = new QStackedLayout(results);
    stack->setStackingMode(QStackedLayout::StackAll);
    ResultPnl = named(new QFrame(results), "ResultPnl");
    ResultPnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *resultColumn = new QVBoxLayout(ResultPnl);
    resultColumn->setContentsMargins(2, 2, 2, 2);
    resultColumn->setSpacing(0);
    Panel3 = panel(ResultPnl, "Panel3");
    Panel3->setFixedHeight(188);
    auto *chartColumn = new QVBoxLayout(Panel3);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(0);
    Panel2 = named(new QLabel(QStringLiteral("Разброс результатов измерений"), Panel3), "Panel2");
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFixedHeight(33);
    chartColumn->addWidget(Panel2);
    createChart();
    chartColumn->addWidget(Chart1, 1);
    ResList = named(new ValueList(ResultPnl), "ResList");
    resultColumn->addWidget(Panel3);
    resultColumn->addWidget(ResList, 1);
    HelpRed = named(new QTextEdit(results), "HelpRed");
    HelpRed->hide();
    stack->addWidget(ResultPnl);
    stack->addWidget(HelpRed);

    RxSplitter1->addWidget(DatPnl);
    RxSplitter1->addWidget(results);
    RxSplitter1->setSizes({247, 433});
    RxSplitter1->setStretchFactor(1, 1);
}

void TMainForm::createChart() {
    auto *chart = new QChart;
    Series1 = new QLineSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setName(QStringLiteral("(x - <x>)"));
    Series1->setColor(QColor(128, 64, 64));
    Series2 = new QLineSeries(chart);
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setName(QStringLiteral("<x>"));
    Series2->setColor(Qt::yellow);
    chart->addSeries(Series1);
    chart->addSeries(Series2);
    auto *top = new QValueAxis(chart);
    auto *bottom = new QValueAxis(chart);
    auto *left = new QValueAxis(chart);
    chart->addAxis(top, Qt::AlignTop);
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    Series1->attachAxis(top);
    Series1->attachAxis(left);
    Series2->attachAxis(bottom);
    Series2->attachAxis(left);
    Chart1 = named(new QChartView(chart, Panel3), "Chart1");
}

void TMainForm::connectHandlers() {
    const auto wire = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, sender, handler] {
            ErrorBox::guard(this, [&] { (this->*handler)(sender); });
        });
    };
    wire(Step1, &QAction::triggered, &TMainForm::Step1Execute);
    wire(Step2, &QAction::triggered, &TMainForm::Step2Execute);
    wire(Step3, &QAction::triggered, &TMainForm::Step3Execute);
    wire(Help, &QAction::triggered, &TMainForm::HelpExecute);
    wire(bbAbout, &QToolButton::clicked, &TMainForm::bbAboutClick);
    wire(bbUpdate, &QToolButton::clicked, &TMainForm::bbUpdateClick);
    wire(bbClose, &QToolButton::clicked, &TMainForm::bbCloseClick);
    wire(Proba, &QComboBox::editTextChanged, &TMainForm::ProbaChange);
    wire(demoCheck, &QCheckBox::clicked, &TMainForm::demoCheckClick);
    wire(URL, &LinkLabel::mouseEntered, &TMainForm::URLMouseEnter);
    wire(URL, &LinkLabel::mouseLeft, &TMainForm::URLMouseLeave);
    wire(URL, &LinkLabel::clicked, &TMainForm::URLClick);
}

void TMainForm::FormCreate(QObject *) {
    FillGrid();
    const QColor windowColor = BasePnl->palette().color(QPalette::Window);
    DatGrid->store()->setFixedColor(windowColor);
    ClearList();
}

void TMainForm::FormShow(QObject *) {
    DatGrid->setFocus();
    FStydent = Stydent();
}

void TMainForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ErrorBox::guard(this, [this] { FormShow(this); });
}

// A resize only re-fits the table's columns: the readings and results stay.
void TMainForm::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    FitGridColumns();
}

void TMainForm::bbCloseClick(QObject *) {
    close();
}

void TMainForm::URLMouseEnter(QObject *) {
    URL->setStyleSheet(QStringLiteral("color: blue;"));
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
}

void TMainForm::URLMouseLeave(QObject *) {
    URL->setStyleSheet(QStringLiteral("color: maroon;"));
    QApplication::restoreOverrideCursor();
}

void TMainForm::URLClick(QObject *) {
    const QUrl address(QStringLiteral(MIRELO_URL));
    if (address.scheme() == u"http" || address.scheme() == u"https")
        QDesktopServices::openUrl(address);
}

void TMainForm::selectProbabilityItem(int item) {
    const QSignalBlocker blocker(Proba);
    if (item >= 0) {
        Proba->setCurrentIndex(item);
        return;
    }
    // Selecting no item would empty the text field; the user's text stays.
    const QString typed = Proba->currentText();
    const int cursor = Proba->lineEdit()->cursorPosition();
    Proba->setCurrentIndex(-1);
    Proba->setEditText(typed);
    Proba->lineEdit()->setCursorPosition(cursor);
}

bool TMainForm::saveSnapshot(const QString &path) {
    return grab().save(path);
}
