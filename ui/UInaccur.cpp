// TMainForm: the window's layout, its wiring and the handlers that belong to no subsystem.

#include "ui/UInaccur.h"

#include "calc/DecimalText.h"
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
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <utility>

namespace {

// The window is given as an outer size of 760 x 462. Qt sizes the client area, so it gets
// 752 x 435: what is left inside a typical frame of 4-px borders and a 19-px caption
// (8 px across, 27 px down). The layout's own numbers assume this client area.
constexpr QSize OuterSize(760, 462);
constexpr QSize ClientSize(752, 435);

// The window's colour stands in for the colour of an active window border: the light grey of
// Windows' standard scheme. A fixed colour rather than one from the desktop's palette, because
// every caption here is a fixed dark colour (navy, maroon, purple) that a dark theme would make
// unreadable.
const QColor WindowColor(212, 208, 200);
const QColor Maroon(128, 0, 0);
const QColor Navy(0, 0, 128);
const QColor Purple(128, 0, 128);
const QColor Fuchsia(255, 0, 255);
const QColor Lime(0, 255, 0);
const QColor LegendColor(0, 128, 255);
const QColor Series1Color(128, 64, 64);

template <class W> W *named(W *widget, const char *name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFont fontOf(const char *family, int pixelSize, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Text roles only for the enabled states, so that a disabled control keeps the style's grey.
void setTextColor(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, color);
    }
    widget->setPalette(palette);
}

void setBackground(QWidget *widget, QPalette::ColorRole role, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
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
    button->setFont(fontOf("MS Sans Serif", 11));
    setTextColor(button, Maroon);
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

// Where the given family is missing, the nearest in shape rather than fontconfig's first
// choice: the fixed positions of the layout were measured with these narrow Windows faces.
void useNearestFonts() {
    static const bool done = [] {
        const QStringList sansSerif{QStringLiteral("Microsoft Sans Serif"),
                                    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sansSerif);
        QFont::insertSubstitutions(QStringLiteral("System"), sansSerif);
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                                   {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")});
        return true;
    }();
    Q_UNUSED(done);
}

QString pointsInWords(const QLineSeries *series) {
    QStringList points;
    const QList<QPointF> all = series->points();
    for (const QPointF &point : all) {
        points << QStringLiteral("опыт %1: %2")
                      .arg(static_cast<int>(point.x()) + 1)
                      .arg(QString::fromStdString(FloatToStrF(point.y(), ffGeneral, 4, 0)));
    }
    return series->name() + QStringLiteral(" — ") + points.join(QStringLiteral("; ")) + u'.';
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent) {
    useNearestFonts();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Расчет погрешностей прямых измерений"));
    setWindowIcon(QIcon(QStringLiteral(":/resources/mirelo.png")));
    setFont(fontOf("MS Sans Serif", 11));
    // Every panel takes the window's colour over from its parent.
    QPalette windowPalette = palette();
    for (const auto role : {QPalette::Window, QPalette::Button})
        windowPalette.setColor(role, WindowColor);
    setPalette(windowPalette);
    setAutoFillBackground(true);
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
    setAccessibleTexts();

    resize(ClientSize);
    applyLayoutNow(this);
    connectHandlers();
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
    Image1->setPixmap(QPixmap(QStringLiteral(":/resources/logo.png")));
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
    URL->setFont(fontOf("MS Sans Serif", 19));
    setTextColor(URL, Maroon);
    URL->raise();

    ToolPnl = panel(RxSplitter2, "ToolPnl");
    LbResult = named(new QLabel(QStringLiteral("Результат:"), ToolPnl), "LbResult");
    LbResult->setFont(fontOf("MS Sans Serif", 19));
    setTextColor(LbResult, Navy);
    // The layout holds the caption at 136,16 at the size of its text, so it grows with it.
    LbResult->setMinimumSize(1, 1);
    auto *resultPlace = columnLayout(ToolPnl);
    resultPlace->setContentsMargins(136, 16, 0, 0);
    resultPlace->addWidget(LbResult, 0, Qt::AlignLeft | Qt::AlignTop);
    resultPlace->addStretch(1);

    demoCheck = named(new QCheckBox(QStringLiteral("Деморежим"), ToolPnl), "demoCheck");
    demoCheck->setGeometry(0, 24, 113, 17);
    demoCheck->setFont(fontOf("MS Sans Serif", 11));
    setTextColor(demoCheck, Maroon);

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
    Label1->setFont(fontOf("MS Sans Serif", 11));
    setTextColor(Label1, Maroon);
    Label1->move(40, 8);
    Label1->adjustSize();

    Proba = named(new QComboBox(BottonPnl), "Proba");
    Proba->setEditable(true);
    Proba->setInsertPolicy(QComboBox::NoInsert);
    // Typed text stays as typed: inline completion would change it a second time per key.
    Proba->setCompleter(nullptr);
    Proba->addItems({QStringLiteral("0,90"), QStringLiteral("0,95"), QStringLiteral("0,99")});
    Proba->setCurrentIndex(0);
    Proba->setFrame(false);
    Proba->setFont(fontOf("MS Sans Serif", 11));
    setTextColor(Proba, Maroon);
    Proba->setGeometry(208, 8, 48, 22);
    Label1->setBuddy(Proba);

    bbAbout = flatButton(BottonPnl, "bbAbout", QStringLiteral("О программе"), {296, 8, 89, 22});
    bbHelp = flatButton(BottonPnl, "bbHelp", Help->text(), {392, 8, 60, 22});
    bindToAction(bbHelp, Help);
    bbResult = flatButton(BottonPnl, "bbResult", QStringLiteral("Расчитать"), {496, 8, 60, 22});
    bindToAction(bbResult, Step3);
    bbUpdate = flatButton(BottonPnl, "bbUpdate", QStringLiteral("Обновить"), {568, 8, 60, 22});
    bbClose = flatButton(BottonPnl, "bbClose", QStringLiteral("Закрыть"), {640, 8, 60, 22});
}

void TMainForm::createBase() {
    BasePnl = panel(this, "BasePnl");
    BasePnl->setFont(fontOf("MS Sans Serif", 11));
    setTextColor(BasePnl, Purple);
    auto *row = new QHBoxLayout(BasePnl);
    row->setContentsMargins(0, 0, 0, 0);
    RxSplitter1 = named(new QSplitter(Qt::Horizontal, BasePnl), "RxSplitter1");
    RxSplitter1->setHandleWidth(24);
    RxSplitter1->setChildrenCollapsible(false);
    row->addWidget(RxSplitter1);

    DatPnl = beveledPanel(RxSplitter1, "DatPnl");
    auto *data = columnLayout(DatPnl);
    Panel1 = captionPanel(DatPnl, "Panel1", QStringLiteral("Панель Данных"), 39);
    Panel1->setFont(fontOf("Times New Roman", 16));
    setTextColor(Panel1, Navy);
    DatGrid = named(new MeasurementGrid(DatPnl), "DatGrid");
    DatGrid->setFrameShape(QFrame::NoFrame);
    DatGrid->setShowGrid(true);
    DatGrid->setFont(fontOf("System", 13, true));
    DatGrid->horizontalHeader()->setFont(DatGrid->font());
    setTextColor(DatGrid, Navy);
    setBackground(DatGrid, QPalette::Base, WindowColor);
    data->addWidget(Panel1);
    data->addWidget(DatGrid, 1);

    // The help panel lies in the same cell as the result panel, above it, and covers it
    // while it is shown.
    auto *resultArea = named(new QWidget(RxSplitter1), "ResultArea");
    auto *stack = new QGridLayout(resultArea);
    stack->setContentsMargins(0, 0, 0, 0);
    ResultPnl = beveledPanel(resultArea, "ResultPnl");
    auto *resultColumn = columnLayout(ResultPnl);
    Panel3 = panel(ResultPnl, "Panel3");
    Panel3->setFixedHeight(188);
    auto *chartColumn = columnLayout(Panel3);
    Panel2 = captionPanel(Panel3, "Panel2", QStringLiteral("Разброс результатов измерений"), 33);
    Panel2->setAutoFillBackground(true);
    setBackground(Panel2, QPalette::Window, Fuchsia);
    setTextColor(Panel2, Qt::white);
    chartColumn->addWidget(Panel2);
    createChart();
    chartColumn->addWidget(Chart1, 1);

    ResList = named(new ValueList(ResultPnl), "ResList");
    ResList->setFrameShape(QFrame::NoFrame);
    ResList->setFont(fontOf("System", 12, true));
    ResList->horizontalHeader()->setFont(ResList->font());
    setTextColor(ResList, Navy);
    setBackground(ResList, QPalette::Base, WindowColor);
    ResList->verticalHeader()->setDefaultSectionSize(18);
    ResList->horizontalHeader()->setFixedHeight(18);
    resultColumn->addWidget(Panel3);
    resultColumn->addWidget(ResList, 1);

    HelpRed = named(new QTextEdit(resultArea), "HelpRed");
    HelpRed->hide();
    stack->addWidget(ResultPnl, 0, 0);
    stack->addWidget(HelpRed, 0, 0);

    RxSplitter1->addWidget(DatPnl);
    RxSplitter1->addWidget(resultArea);
    RxSplitter1->setStretchFactor(0, 0);
    RxSplitter1->setStretchFactor(1, 1);
    RxSplitter1->setSizes({247, ClientSize.width() - 2 * 24 - 247 - 24});
}

void TMainForm::createChart() {
    auto *chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, Fuchsia);
    chart->setBackgroundBrush(gradient);
    chart->setBackgroundPen(Qt::NoPen);
    // The walls behind the plot are transparent: the gradient shows through.
    chart->setPlotAreaBackgroundVisible(false);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    chart->setTitle(QString());
    chart->setTitleFont(fontOf("Arial", 11));
    chart->setTitleBrush(Qt::white);

    // The legend is a box of the size of its entries beside the plot, centred on it. Attached,
    // it would take a whole side of this small chart.
    QLegend *legend = chart->legend();
    legend->detachFromChart();
    legend->setAlignment(Qt::AlignLeft);
    legend->setBackgroundVisible(true);
    legend->setBrush(LegendColor);
    legend->setPen(QPen(Qt::black, 1));
    legend->setLabelColor(Lime);
    legend->setFont(fontOf("Arial", 11));

    Series1 = new QLineSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setName(QStringLiteral("(x - <x>)"));
    Series2 = new QLineSeries(chart);
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setName(QStringLiteral("<x>"));
    for (QLineSeries *series : {Series1, Series2}) {
        series->setPointsVisible(false);
        series->setPointLabelsVisible(false);
        chart->addSeries(series);
    }
    Series1->setPen(QPen(Series1Color, 2));
    Series2->setPen(QPen(Qt::yellow, 2));
    // Legend labels are rich text; the titles are shown as they are written.
    const QList<QLegendMarker *> markers = legend->markers();
    for (QLegendMarker *marker : markers)
        marker->setLabel(marker->series()->name().toHtmlEscaped());

    const QFont axisFont = fontOf("Arial", 11);
    auto *top = named(new QValueAxis(chart), "TopAxis");
    auto *bottom = named(new QValueAxis(chart), "BottomAxis");
    auto *left = named(new QValueAxis(chart), "LeftAxis");
    for (QValueAxis *axis : {top, bottom, left}) {
        axis->setLabelsFont(axisFont);
        axis->setLabelFormat(QStringLiteral("%.3g"));
    }
    for (QValueAxis *axis : {top, bottom})
        axis->setLabelFormat(QStringLiteral("%.0f"));
    left->setTitleText(QString());
    left->setTitleFont(fontOf("Arial", 13));
    left->setTitleBrush(Lime);
    chart->addAxis(top, Qt::AlignTop);
    chart->addAxis(bottom, Qt::AlignBottom);
    chart->addAxis(left, Qt::AlignLeft);
    Series1->attachAxis(top);
    Series1->attachAxis(left);
    Series2->attachAxis(bottom);
    Series2->attachAxis(left);

    Chart1 = named(new QChartView(chart, Panel3), "Chart1");
    Chart1->setFrameShape(QFrame::NoFrame);
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setFocusPolicy(Qt::NoFocus);
    Chart1->setBackgroundBrush(WindowColor);
    // A detached legend's size hint fits one entry; the entries stand one under the other.
    legend->layout()->setContentsMargins(5, 3, 5, 3);
    const QSizeF entry = legend->effectiveSizeHint(Qt::PreferredSize);
    qreal marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    legend->layout()->getContentsMargins(&marginLeft, &marginTop, &marginRight, &marginBottom);
    const qreal margins = marginTop + marginBottom;
    const QSizeF legendSize(entry.width(), (entry.height() - margins) * markers.size() + margins);
    chart->setMargins(QMargins(2, 2, static_cast<int>(legendSize.width()) + 14, 2));
    connect(chart, &QChart::plotAreaChanged, this, [legend, legendSize](const QRectF &plot) {
        legend->setGeometry(QRectF(
            QPointF(plot.right() + 14, plot.center().y() - legendSize.height() / 2), legendSize));
    });
    chartPointsChanged();
}

void TMainForm::setAccessibleTexts() {
    DatGrid->setAccessibleName(QStringLiteral("Таблица измерений"));
    ResList->setAccessibleName(QStringLiteral("Результаты расчёта"));
    Proba->setAccessibleName(QStringLiteral("Доверительная вероятность"));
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
    for (QWidget *child : children) {
        if (!child->isWindow())
            applyLayoutNow(child);
    }
}

void TMainForm::chartPointsChanged() {
    const qsizetype count = std::max(Series1->count(), Series2->count());
    double low = 0.0;
    double high = 0.0;
    for (const QLineSeries *series : {Series1, Series2}) {
        const QList<QPointF> points = series->points();
        for (const QPointF &point : points) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
    }
    // Some room above and below, so that no point lies on the frame of the plot.
    const double margin = high > low ? (high - low) * 0.1 : 1.0;
    const QList<QAbstractAxis *> axes = Chart1->chart()->axes();
    for (QAbstractAxis *axis : axes) {
        auto *valueAxis = qobject_cast<QValueAxis *>(axis);
        if (!valueAxis)
            continue;
        if (axis->orientation() == Qt::Horizontal) {
            valueAxis->setRange(0, std::max<qsizetype>(count - 1, 1));
            valueAxis->setTickCount(static_cast<int>(std::clamp<qsizetype>(count, 2, 10)));
        } else {
            valueAxis->setRange(low - margin, high + margin);
            valueAxis->applyNiceNumbers();
        }
    }

    if (count == 0) {
        Chart1->setAccessibleDescription(QStringLiteral("Точек нет."));
        return;
    }
    QStringList parts;
    for (const QLineSeries *series : {Series1, Series2}) {
        if (series->count() > 0)
            parts << pointsInWords(series);
    }
    Chart1->setAccessibleDescription(parts.join(u' '));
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
    // Picking an item from the list or with the arrow keys changes the text too, so this one
    // signal runs the handler once for every change, whatever made it.
    wire(Proba, &QComboBox::editTextChanged, &TMainForm::ProbaChange);
    wire(demoCheck, &QCheckBox::clicked, &TMainForm::demoCheckClick);
    wire(URL, &LinkLabel::mouseEntered, &TMainForm::URLMouseEnter);
    wire(URL, &LinkLabel::mouseLeft, &TMainForm::URLMouseLeave);
    wire(URL, &LinkLabel::clicked, &TMainForm::URLClick);
    ResList->setDrawCellHandler(
        [this](QPainter *canvas, int col, int row, const QStyleOptionViewItem &cell) {
            ErrorBox::guard(this, [&] { ResListDrawCell(ResList, canvas, col, row, cell); });
        });
    for (QLineSeries *series : {Series1, Series2}) {
        const auto changed = [this] {
            if (std::exchange(m_chartRefitPending, true))
                return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_chartRefitPending = false;
                    ErrorBox::guard(this, [this] { chartPointsChanged(); });
                },
                Qt::QueuedConnection);
        };
        connect(series, &QXYSeries::pointAdded, this, changed);
        connect(series, &QXYSeries::pointRemoved, this, changed);
        connect(series, &QXYSeries::pointsRemoved, this, changed);
        connect(series, &QXYSeries::pointReplaced, this, changed);
        connect(series, &QXYSeries::pointsReplaced, this, changed);
    }
    connectGridHandlers();
}

void TMainForm::FormCreate(QObject *) {
    FillGrid();
    const QColor windowColor = BasePnl->palette().color(QPalette::Window);
    DatGrid->store()->setFixedColor(windowColor);
    ResList->setFixedColor(windowColor);
    ClearList();
}

void TMainForm::FormShow(QObject *) {
    DatGrid->setFocus();
    FStydent = Stydent();
}

void TMainForm::showEvent(QShowEvent *event) {
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        // Centred by its outer size; move() places the frame.
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - OuterSize.width()) / 2,
                 area.y() + (area.height() - OuterSize.height()) / 2);
        }
    }
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ErrorBox::guard(this, [this] { FormShow(this); });
}

// A resize only re-fits the table's columns: the readings and results stay.
void TMainForm::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    ErrorBox::guard(this, [this] { FitGridColumns(); });
}

void TMainForm::bbCloseClick(QObject *) {
    close();
}

void TMainForm::URLMouseEnter(QObject *) {
    setTextColor(URL, Qt::blue);
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
}

void TMainForm::URLMouseLeave(QObject *) {
    setTextColor(URL, Maroon);
    QApplication::restoreOverrideCursor();
}

void TMainForm::URLClick(QObject *) {
    const QUrl address(QStringLiteral(MIRELO_URL));
    if (address.scheme() == u"http" || address.scheme() == u"https")
        QDesktopServices::openUrl(address);
}

void TMainForm::ResListDrawCell(QObject *, QPainter *Canvas, int ACol, int ARow,
                                const QStyleOptionViewItem &Cell) {
    if (ResList->isActiveControl() || !(Cell.state & QStyle::State_Selected))
        return;
    Canvas->save();
    Canvas->setClipRect(Cell.rect);
    Canvas->fillRect(Cell.rect, ResList->Color());
    Canvas->setPen(ResList->FontColor());
    Canvas->setFont(Cell.font);
    Canvas->drawText(Cell.rect.adjusted(2, 2, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ResList->Cells(ACol, ARow));
    Canvas->restore();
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
