#include "ui/main_window.h"
#include "shape/utf8_path.h"

#include "breloondex.h"
#include "core/config_form.h"
#include "core/driver_settings.h"
#include "core/ondex_host.h"
#include "core/shape_measures.h"
#include "core/session_recorder.h"
#include "core/translated_reason.h"
#include "ui/about_box.h"
#include "ui/problem_report_dialog.h"
#include "ui/shape_view.h"
#include "ui/shape_export.h"
#include "shape/file_tools.h"
#include "ui/digitize_dialog.h"
#include "ui/import_shape_dialog.h"
#include "ui/accounts_widget.h"
#include "sources/oma_file.h"
#include "webshop/release_date.h"
#include "webshop/remote_help.h"
#if LUMETRA_UPDATER
#include "ui/update_check_controller.h"
#endif
#include "ui/upload_dialog.h"

#include <QApplication>
#include <fstream>
#include <iterator>
#include <QComboBox>
#include <QDir>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QIcon>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumetra {
namespace {

// The Config page's rate as built, before loadConfigPage fills it with the
// file's value or the page's default (config_form.cpp). It differs from both
// on purpose and is seen only for that moment.
constexpr char kUnloadedRate[] = "19200";

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

QComboBox* EditableCombo(const QStringList& items, const QString& text) {
    auto* box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentText(text);
    return box;
}

// A combo whose items show a text in the user's language and store the
// settings file's own value (the data of the item).
QComboBox* StoredCombo(const std::vector<std::pair<QString, QString>>& items, const QString& stored) {
    auto* box = EditableCombo({}, QString());
    for (const auto& [shown, value] : items) box->addItem(shown, value);
    ShowStored(box, stored);
    return box;
}

// An import or a drawing replaces these fields; the compact trace text stays.
void TakeShape(CurrentShape& shape, const ImportedShape& s) {
    shape.shapeOmaHex = s.shapeOmaHex;
    shape.webOmaHex = s.webOmaHex;
    shape.boxWidth = s.boxWidth;
    shape.boxHeight = s.boxHeight;
    shape.lensDistance = s.lensDistance;
    shape.shapeR = s.shapeR;
    shape.shapeL = s.shapeL;
}

}  // namespace

void ShowStored(QComboBox* box, const QString& stored) {
    const int index = box->findData(stored);
    if (index >= 0) {
        box->setCurrentIndex(index);
    } else {
        box->setCurrentText(stored);
    }
}

QString StoredText(const QComboBox* box) {
    const int index = box->findText(box->currentText());
    if (index >= 0 && box->itemData(index).isValid()) return box->itemData(index).toString();
    return box->currentText();
}

MainWindow::MainWindow(ClientState& state, TraceControl* control, QWidget* parent)
    : QMainWindow(parent), state_(state), host_(control ? control : new OndexHost) {
    setWindowTitle(QStringLiteral("Lumetra"));
    // The desktop's icon when its theme has one, else the program's own.
    setWindowIcon(QIcon::fromTheme(QStringLiteral("lumetra"), QIcon(QStringLiteral(":/icons/lumetra.svg"))));
    host_->setParent(this);
    workflow_ = new TraceWorkflow(*host_, state_.settings, state_.shape, *this, state_.logPath, this);
    new SessionRecorder(*workflow_, *host_, state_.settings, state_.models, KeptSessions(state_.paths.sessionsDir()), this);
    // Finds the secret store and moves clear passwords out of the file.
    webshop_ = std::make_unique<webshop::WebshopContext>(store_);
    import_ = new ImportShapeDialog(this);
    // The file type last chosen in the import's file dialog is offered first next time.
    import_->setLastFilter(Q(state_.settings.readString("MAIN", "LastImportType", "")));
    connect(import_, &ImportShapeDialog::filterChosen, this,
            [this](const QString& filter) { state_.settings.writeString("MAIN", "LastImportType", S(filter)); });
    import_->setLastFolder(Q(state_.settings.readString("MAIN", "LastImportFolder", "")));
    connect(import_, &ImportShapeDialog::folderChosen, this,
            [this](const QString& folder) { state_.settings.writeString("MAIN", "LastImportFolder", S(folder)); });
    digitize_ = new DigitizeDialog(this);
    upload_ = new webshop::UploadDialog(store_, webshop_->accounts(), Q(state_.logPath), this);
#if LUMETRA_UPDATER
    updates_ = new webshop::UpdateCheckController(store_, Q(state_.programDir), Q(state_.logPath), this);
    if (const auto running = webshop::ParseReleaseDate(state_.releaseDate)) updates_->SetRunningRelease(*running);
    updates_->askUpdate = [this] {
        return QMessageBox::question(this, tr("Software update"),
                                     tr("There is a new software release available, do you want to "
                                        "update now ?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    updates_->showError = [this](const QString& caption, const QString& text) { QMessageBox::critical(this, caption, text); };
    // The updater replaces this program: end it once the updater runs.
    connect(updates_, &webshop::UpdateCheckController::quitRequested, this, [this] {
        close();
        QApplication::quit();
    });
#endif

    help_ = menuBar()->addMenu(tr("&Help"));
#if LUMETRA_UPDATER
    help_->addAction(tr("Check for &updates"), this, [this] { updates_->RunCheck(); });
#endif
    help_->addAction(tr("Save &problem report..."), this, [this] { ProblemReportDialog(state_, this).exec(); });
    aboutAction_ = help_->addAction(tr("&About Lumetra"), this, [this] { ShowAboutBox(this, Q(state_.releaseDate)); });

    pages_ = new QTabWidget;
    pages_->addTab(buildTracePage(), tr("Trace"));
    pages_->addTab(buildConfigPage(), tr("Config"));
    setCentralWidget(pages_);

    // Size and position as the user left them.
    const std::string geometry = state_.settings.readString("MAIN", "WindowGeometry", "");
    if (!geometry.empty()) restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));

    connect(workflow_, &TraceWorkflow::memoLine, memo_, &QPlainTextEdit::appendPlainText);
    connect(workflow_, &TraceWorkflow::shapeChanged, this, &MainWindow::showShape);
    connect(workflow_, &TraceWorkflow::busyChanged, this, &MainWindow::setBusy);
    // A failed trace: one sentence in the status line, a box when the user must act.
    connect(workflow_, &TraceWorkflow::failed, this, [this](const QString& sentence, bool userMustAct) {
        statusBar()->showMessage(sentence);
        if (userMustAct) QMessageBox(QMessageBox::Warning, tr("Tracing"), sentence, QMessageBox::Ok, this).exec();
        if (workflow_->failureKind() == FailureKind::NoModelChosen) {
            pages_->setCurrentIndex(1);
            model_->setFocus();
        }
    });
    connect(workflow_, &TraceWorkflow::finished, this, [this](bool shapeReceived) {
        if (!shapeReceived) return;
        statusBar()->showMessage(tr("Shape received from the tracer."));
        // A tracer that gives no order number still names what is shown.
        shapeName_ = tr("traced shape");
        showShape();
    });
}

MainWindow::~MainWindow() {
    // The webshop windows use the settings and accounts members: they go
    // first, each waiting for its network job.
    delete upload_;
#if LUMETRA_UPDATER
    delete updates_;
#endif
    delete accounts_;
    // The workflow listens to the host; the host stops a running job as it goes.
    delete workflow_;
    delete host_;
}

#if LUMETRA_UPDATER
QTimer& MainWindow::updateCheckTimer() { return updates_->timer(); }
#endif
QListWidget* MainWindow::accountList() const { return accounts_->list(); }
QPushButton* MainWindow::addAccountButton() const { return accounts_->addButton(); }
QPushButton* MainWindow::editAccountButton() const { return accounts_->editButton(); }
QPushButton* MainWindow::deleteAccountButton() const { return accounts_->deleteButton(); }

void MainWindow::log(const std::string& text) const { AppendLogLine(state_.logPath, text); }

QWidget* MainWindow::buildTracePage() {
    auto* page = new QWidget;
    view_ = new ShapeView(state_.shape);
    zoom_ = new QSlider(Qt::Horizontal);
    zoom_->setRange(12, 108);
    zoom_->setPageStep(1);
    zoom_->setValue(46);
    zoom_->setToolTip(tr("zoom"));
    zoomLabel_ = new QLabel;
    connect(zoom_, &QSlider::valueChanged, this, &MainWindow::onZoomChanged);
    scroll_ = new QScrollArea;
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(true);
    scroll_->setMinimumSize(view_->minimumSize() + QSize(4, 4));
    connect(view_, &ShapeView::panned, this, [this](QPoint delta) {
        scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() + delta.x());
        scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->value() + delta.y());
    });
    measures_ = new QLabel;
    measures_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    traceButton_ = new QPushButton(tr("Start Tracing"));
    // The key a shop presses with the frame already in the tracer, without
    // reaching for the mouse.
    traceButton_->setShortcut(QKeySequence(Qt::Key_F5));
    traceButton_->setToolTip(tr("Start Tracing") + QStringLiteral(" (") +
                             traceButton_->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
    stopButton_ = new QPushButton(tr("Stop"));
    stopButton_->setEnabled(false);
    importButton_ = new QPushButton(tr("Import shapes"));
    digitizeButton_ = new QPushButton(tr("Digitize Shape from tablet"));
    uploadButton_ = new QPushButton(tr("Upload data to webshop"));
    remoteHelpButton_ = new QPushButton(tr("Remote Help"));
    exportButton_ = new QPushButton(tr("Export"));
    auto* exportMenu = new QMenu(exportButton_);
    for (const char* kind : {"svg", "dxf", "png", "oma"}) {
        const QString name = QString::fromLatin1(kind).toUpper();
        exportMenu->addAction(name, this, [this, kind] { onExportClicked(kind); })->setObjectName(name);
    }
    exportButton_->setMenu(exportMenu);
    connect(traceButton_, &QPushButton::clicked, this, &MainWindow::onTraceClicked);
    connect(stopButton_, &QPushButton::clicked, this, &MainWindow::onStopClicked);
    connect(importButton_, &QPushButton::clicked, this, &MainWindow::onImportShapesClicked);
    connect(digitizeButton_, &QPushButton::clicked, this, &MainWindow::onDigitizeClicked);
    connect(uploadButton_, &QPushButton::clicked, this, &MainWindow::onUploadClicked);
    connect(remoteHelpButton_, &QPushButton::clicked, this, &MainWindow::onRemoteHelpClicked);

    busy_ = new QProgressBar;
    busy_->setRange(0, 0);  // a busy indicator: the job's length is unknown
    busy_->setTextVisible(false);
    busy_->setVisible(false);

    memo_ = new QPlainTextEdit;
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b :
         {traceButton_, stopButton_, importButton_, digitizeButton_, uploadButton_, exportButton_, remoteHelpButton_}) {
        buttons->addWidget(b);
    }
    buttons->addWidget(busy_);
    buttons->addWidget(measures_);
    auto* releaseRow = new QHBoxLayout;
    releaseRow->addWidget(new QLabel(tr("Current software release : ")));
    release_ = new QLabel;
    releaseRow->addWidget(release_);
    releaseRow->addStretch();
    buttons->addStretch();
    buttons->addLayout(releaseRow);

    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(zoom_, 1);
    zoomRow->addWidget(zoomLabel_);
    auto* left = new QVBoxLayout;
    left->addWidget(scroll_, 1);
    left->addLayout(zoomRow);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top, 3);
    layout->addWidget(memo_, 1);
    return page;
}

QWidget* MainWindow::buildConfigPage() {
    auto* page = new QWidget;
    auto* tracer = new QGroupBox(tr("Tracer configuration"));
    model_ = EditableCombo({}, QString());
    port_ = EditableCombo({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "TCPIP", "TCPIP Passive",
                           "USB GT3000", "USB GT5000"},
                          "COM1");
    device_ = EditableCombo({}, QString());
    device_->setToolTip(tr("device the COM port stands for (section PORTS); empty: the driver's default"));
    devicesFound_ = new QLabel;
    devicesFound_->setWordWrap(true);
    dataRate_ = EditableCombo({"9600", "19200", "38400", "57600", "115200"}, kUnloadedRate);
    charLength_ = EditableCombo({"8", "7"}, "8");
    parity_ = StoredCombo({{tr("None"), "Keine"}, {tr("Odd"), "Ungerade"}, {tr("Even"), "Gerade"}}, "Keine");
    stopBits_ = EditableCombo({"1", "1,5", "2"}, "1");
    flowControl_ =
        StoredCombo({{tr("None"), "Keine"}, {"DTRDSR", "DTRDSR"}, {"RTSCTS", "RTSCTS"}, {"XONXOFF", "XONXOFF"}}, "Keine");
    // An empty address field stands for the default, shown as its placeholder.
    ipAddress_ = new QLineEdit;
    ipAddress_->setPlaceholderText(QString::fromLatin1(IpAddressDefault()));
    ipAddress_->setEnabled(false);
    ipPort_ = new QLineEdit(QStringLiteral("50000"));
    ipPort_->setEnabled(false);
    connect(port_, &QComboBox::currentTextChanged, this, &MainWindow::onPortChanged);
    for (QComboBox* box : {model_, port_, device_, dataRate_, charLength_, parity_, stopBits_, flowControl_}) {
        connect(box, &QComboBox::editTextChanged, this, &MainWindow::onConfigEdited);
    }
    for (QLineEdit* edit : {ipAddress_, ipPort_}) {
        connect(edit, &QLineEdit::textChanged, this, &MainWindow::onConfigEdited);
    }
    traceTimeout_ = new QSpinBox;
    traceTimeout_->setRange(0, 3600);
    traceTimeout_->setSuffix(tr(" s"));
    traceTimeout_->setSpecialValueText(tr("until Stop"));
    traceTimeout_->setToolTip(tr("how long a trace waits for the tracer's shape"));
    connect(traceTimeout_, &QSpinBox::valueChanged, this, &MainWindow::onConfigEdited);

    auto* form = new QFormLayout(tracer);
    form->addRow(tr("model:"), model_);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(port_);
    portRow->addWidget(new QLabel(tr("device:")));
    portRow->addWidget(device_, 1);
    form->addRow(tr("port:"), portRow);
    form->addRow(tr("serial devices:"), devicesFound_);
    form->addRow(tr("data rate:"), dataRate_);
    form->addRow(tr("data bits:"), charLength_);
    form->addRow(tr("parity:"), parity_);
    form->addRow(tr("stop bits:"), stopBits_);
    form->addRow(tr("flow control:"), flowControl_);
    form->addRow(tr("IP Address:"), ipAddress_);
    form->addRow(tr("Port:"), ipPort_);
    form->addRow(tr("time-out:"), traceTimeout_);

    // "Webshop user credentials": the list with Add, Delete, Edit and double click.
    accounts_ = new webshop::AccountsWidget(webshop_->accounts());
    accounts_->SetNotice(Q(webshop_->notice()));

    saveButton_ = new QPushButton(tr("Save"));
    connect(saveButton_, &QPushButton::clicked, this, &MainWindow::onSaveClicked);

    auto* columns = new QHBoxLayout;
    columns->addWidget(tracer, 3);
    columns->addWidget(accounts_, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(columns);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(saveButton_);
    layout->addLayout(saveRow);
    layout->addStretch();
    return page;
}

QString MainWindow::aboutText() const { return AboutText(Q(state_.releaseDate)); }

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        onFirstShow();
        onActivated();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    state_.settings.writeString("MAIN", "WindowGeometry", saveGeometry().toBase64().toStdString());
    // A running upload or update check ends with its window: no wait for the network.
    upload_->reject();
    QMainWindow::closeEvent(event);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) onActivated();
    return QMainWindow::event(event);
}

void MainWindow::onFirstShow() {
    release_->setText(Q(state_.releaseDate));
    onZoomChanged(zoom_->value());
    model_->clear();
    for (int n = 1; n <= TracerModels::kSlots; ++n) {
        if (state_.models.slot(n).supported) model_->addItem(Q(state_.models.slot(n).tracerNameOndex));
    }
    model_->setCurrentText(QString());
    refreshUserList();
}

QComboBox* MainWindow::comboOf(ConfigField field) const {
    switch (field) {
        case ConfigField::Port:
            return port_;
        case ConfigField::DataRate:
            return dataRate_;
        case ConfigField::CharLength:
            return charLength_;
        case ConfigField::Parity:
            return parity_;
        case ConfigField::StopBits:
            return stopBits_;
        case ConfigField::FlowControl:
            return flowControl_;
        default:
            return nullptr;
    }
}

QString MainWindow::fieldText(ConfigField field) const {
    if (field == ConfigField::IpAddress) return ipAddress_->text();
    if (field == ConfigField::IpPort) return ipPort_->text();
    return StoredText(comboOf(field));
}

void MainWindow::setFieldText(ConfigField field, const QString& text) {
    if (field == ConfigField::IpAddress) {
        ipAddress_->setText(text);
    } else if (field == ConfigField::IpPort) {
        ipPort_->setText(text);
    } else {
        ShowStored(comboOf(field), text);
    }
}

std::string MainWindow::settingsOnDisk() const {
    std::ifstream in(PathFromUtf8(state_.settings.path()), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MainWindow::loadConfigPage() {
    SettingsFile& ini = state_.settings;
    loadingConfig_ = true;
    const int model = ini.readInteger("MAIN", kModelKey, 0);
    if (const auto name = state_.models.nameForNumber(model)) model_->setCurrentText(Q(*name));
    for (const ConfigKey& k : ConfigKeys()) {
        // The address's default is the placeholder, not a value.
        const char* fallback = k.field == ConfigField::IpAddress ? "" : k.defaultValue;
        setFieldText(k.field, Q(ini.readString("MAIN", k.key, fallback)));
    }
    traceTimeout_->setValue(ini.readInteger("MAIN", kTraceTimeoutKey, kDefaultNoAnswerSeconds));
    for (QWidget* field : configFields()) markField(field, QString());
    onPortChanged(port_->currentText());
    loadingConfig_ = false;
    configEdited_ = false;
    configOnDisk_ = settingsOnDisk();
}

void MainWindow::onConfigEdited() {
    if (!loadingConfig_) configEdited_ = true;
}

void MainWindow::onActivated() {
    // The page follows the file, but never at the cost of the user's edits:
    // it reloads only when the file changed and nothing is being edited.
    if (!configLoaded_) {
        configLoaded_ = true;
        loadConfigPage();
    } else if (settingsOnDisk() != configOnDisk_) {
        if (configEdited_) {
            statusBar()->showMessage(
                tr("The settings file was changed by another program. Your changes on the Config "
                   "page are kept; Save writes them over it."));
        } else {
            loadConfigPage();
        }
    }

    QStringList devices;
    for (const std::string& path : ListSerialDevices()) devices << Q(path);
    const QString mapped = device_->currentText();
    const bool loading = loadingConfig_;
    loadingConfig_ = true;
    device_->clear();
    device_->addItems(devices);
    device_->setCurrentText(mapped);
    loadingConfig_ = loading;
    devicesFound_->setText(devices.isEmpty() ? tr("none found") : devices.join(QStringLiteral(", ")));

#if LUMETRA_UPDATER
    updates_->Activate();
#endif
}

void MainWindow::onPortChanged(const QString& text) {
    const bool network = PortUsesNetwork(S(text));
    for (QWidget* w : std::initializer_list<QWidget*>{dataRate_, charLength_, parity_, stopBits_, flowControl_}) {
        w->setEnabled(!network);
    }
    ipAddress_->setEnabled(network);
    ipPort_->setEnabled(network);
    showMappedDevice();
}

void MainWindow::showMappedDevice() {
    if (!device_) return;
    const QString port = port_->currentText();
    const bool com = port.startsWith(QStringLiteral("COM"));
    device_->setEnabled(com);
    const bool loading = loadingConfig_;
    loadingConfig_ = true;
    device_->setCurrentText(com ? Q(state_.settings.readString("PORTS", S(port), "")) : QString());
    loadingConfig_ = loading;
}

std::vector<QWidget*> MainWindow::configFields() const {
    return {model_, port_, dataRate_, charLength_, parity_, stopBits_, flowControl_, ipAddress_, ipPort_};
}

QWidget* MainWindow::fieldWidget(ConfigField field) const {
    if (field == ConfigField::IpAddress) return ipAddress_;
    if (field == ConfigField::IpPort) return ipPort_;
    return comboOf(field);
}

void MainWindow::markField(QWidget* field, const QString& problem) {
    field->setProperty("invalid", !problem.isEmpty());
    field->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("border: 2px solid #c00000;"));
    field->setToolTip(problem);
}

QString MainWindow::fieldProblem(ConfigField field) const {
    switch (field) {
        case ConfigField::Port:
            return tr("Choose a port from the list.");
        case ConfigField::DataRate:
            return tr("The data rate is a number of the list or another positive whole number.");
        case ConfigField::CharLength:
            return tr("Choose 7 or 8 data bits.");
        case ConfigField::Parity:
            return tr("Choose a parity from the list.");
        case ConfigField::StopBits:
            return tr("Choose 1, 1,5 or 2 stop bits.");
        case ConfigField::FlowControl:
            return tr("Choose a flow control from the list.");
        case ConfigField::IpAddress:
            return tr("The IP address is four numbers from 0 to 255 with dots between them, like 192.168.0.20.");
        case ConfigField::IpPort:
            return tr("The port is a whole number from 1 to 65535.");
    }
    return {};
}

void MainWindow::onSaveClicked() {
    // Each field is checked; a wrong one is marked and nothing is saved.
    const int model = state_.models.numberForName(S(model_->currentText()));
    QStringList problems;
    QWidget* first = nullptr;
    auto check = [&](QWidget* field, bool ok, const QString& problem) {
        markField(field, ok ? QString() : problem);
        if (ok) return;
        problems << problem;
        if (!first) first = field;
    };
    check(model_, model != 0, tr("Choose the model of your tracer from the list."));
    for (const ConfigKey& k : ConfigKeys()) {
        QWidget* field = fieldWidget(k.field);
        // Fields the port leaves disabled are kept as they are.
        if (!field->isEnabled()) {
            markField(field, QString());
            continue;
        }
        const std::string text = S(fieldText(k.field));
        const bool empty = k.field == ConfigField::IpAddress && text.empty();
        check(field, empty || ConfigValueValid(k.field, text), fieldProblem(k.field));
    }
    if (first) {
        first->setFocus();
        statusBar()->showMessage(tr("Not saved: %1").arg(problems.join(QLatin1Char(' '))));
        return;
    }

    SettingsFile& ini = state_.settings;
    ini.writeInteger("MAIN", kModelKey, model);
    for (const ConfigKey& k : ConfigKeys()) {
        std::string text = S(fieldText(k.field));
        if (k.field == ConfigField::IpAddress && text.empty()) text = k.defaultValue;
        ini.writeString("MAIN", k.key, text);
    }
    ini.writeInteger("MAIN", kTraceTimeoutKey, traceTimeout_->value());
    const QString port = port_->currentText();
    if (port.startsWith(QStringLiteral("COM"))) {
        const QString device = device_->currentText().trimmed();
        if (device.isEmpty()) {
            ini.deleteKey("PORTS", S(port));
        } else {
            ini.writeString("PORTS", S(port), S(device));
        }
    }
    configEdited_ = false;
    configOnDisk_ = settingsOnDisk();
    if (!ini.lastError().empty()) {
        statusBar()->showMessage(tr("The settings could not be saved: %1").arg(Q(ini.lastError())));
    } else {
        statusBar()->showMessage(tr("Settings saved."));
    }
}

void MainWindow::onTraceClicked() {
    if (workflow_->busy()) return;
    statusBar()->showMessage(tr("Tracing ..."));
    workflow_->setNoAnswerTimeout(state_.settings.readInteger("MAIN", kTraceTimeoutKey, kDefaultNoAnswerSeconds));
    workflow_->start();
}

void MainWindow::onStopClicked() { workflow_->stop(); }

void MainWindow::setBusy(bool busy) {
    traceButton_->setEnabled(!busy);
    stopButton_->setEnabled(busy);
    busy_->setVisible(busy);
}

void MainWindow::onZoomChanged(int position) {
    state_.shape.zoomFactor = position / 12.0;
    zoomLabel_->setText(tr("%1 pixels per mm").arg(QLocale().toString(state_.shape.zoomFactor, 'f', 2)));
    showShape();
}

void MainWindow::setCurrentShape(const CurrentShape& shape) {
    shapeName_.clear();
    const double zoom = state_.shape.zoomFactor;
    state_.shape = shape;
    state_.shape.zoomFactor = zoom;
    showShape();
}

void MainWindow::showShape() {
    view_->fitContent();
    // The title names the order of a traced shape, or the file a shape came from.
    const std::string job = ShapeJob(state_.shape);
    if (!job.empty()) {
        setWindowTitle(tr("Lumetra \u2014 order %1").arg(Q(job)));
    } else {
        setWindowTitle(shapeName_.isEmpty() ? QStringLiteral("Lumetra") : QStringLiteral("Lumetra \u2014 ") + shapeName_);
    }
    const ShapeMeasures m = MeasureShape(state_.shape);
    if (!m.hasShape) {
        measures_->setText(tr("No shape yet"));
        return;
    }
    const auto mm = [](double v) { return QLocale().toString(v, 'f', 2); };
    measures_->setText(tr("A: %1 mm\nB: %2 mm\nDBL: %3 mm\nCircumference R: %4 mm\nCircumference L: %5 mm")
                           .arg(mm(m.boxWidth), mm(m.boxHeight), mm(m.lensDistance), mm(m.circumferenceR), mm(m.circumferenceL)));
}

bool MainWindow::openShapeFile(const QString& path, QString* error) {
    ImportedShape imported;
    Reason why;
    if (!ImportOmaFileAt(S(path), imported, why) || imported.webOmaHex.empty()) {
        if (error) *error = path + QStringLiteral(": ") + (why.empty() ? tr("holds no shape") : TranslatedReason(why));
        return false;
    }
    log("Opening shape file " + S(path));
    CurrentShape shape = state_.shape;
    TakeShape(shape, imported);
    log("Imported OMA data WEB :" + shape.webOmaHex);
    setCurrentShape(shape);
    shapeName_ = QFileInfo(path).fileName();
    showShape();
    statusBar()->showMessage(tr("Shape imported from %1.").arg(QDir::toNativeSeparators(path)));
    return true;
}

void MainWindow::refreshUserList() { accounts_->RefreshUserList(); }

void MainWindow::showError(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, this);
    box.exec();
}

std::optional<QString> MainWindow::askDistance(const QString& rejected) {
    bool ok = false;
    QString prompt = tr("Distance between lenses (DBL), more than 0 and less than 30 mm:");
    // A refused answer stays in the field, and the prompt says why it was refused.
    if (!rejected.isEmpty())
        prompt = tr("%1 mm is not more than 0 and less than 30 mm.").arg(rejected) + QLatin1Char('\n') + prompt;
    const QString answer = QInputDialog::getText(this, tr("Distance between lenses"), prompt, QLineEdit::Normal,
                                                 rejected.isEmpty() ? QStringLiteral("0") : rejected, &ok);
    // Cancel ends the question; the trace then keeps the previous shape.
    if (!ok) return std::nullopt;
    return answer;
}

void MainWindow::onImportShapesClicked() {
    if (import_->exec() != QDialog::Accepted || !import_->chosenShape()) return;
    const ImportedShape& imported = *import_->chosenShape();
    log("Importing a shape file");
    CurrentShape shape = state_.shape;
    TakeShape(shape, imported);
    log("Imported OMA data: " + ShapeLogSummary(shape));
    setCurrentShape(shape);
    shapeName_ = import_->chosenName();
    showShape();
    statusBar()->showMessage(tr("Shape imported."));
}

void MainWindow::onDigitizeClicked() {
    if (digitize_->exec() != QDialog::Accepted || !digitize_->takenShape()) return;
    CurrentShape shape = state_.shape;
    // The drawn outline replaces the points too, so that the view and the
    // upload show one shape.
    TakeShape(shape, *digitize_->takenShape());
    log("OMA Digitizerdata: " + ShapeLogSummary(shape));
    setCurrentShape(shape);
    shapeName_ = tr("digitized shape");
    showShape();
    statusBar()->showMessage(tr("Shape digitized."));
}

void MainWindow::onUploadClicked() {
    const CurrentShape& s = state_.shape;
    // Without a web OMA text there is nothing to send: nothing happens.
    upload_->OpenFor({s.webOmaHex, s.boxWidth, s.boxHeight, s.lensDistance});
}

void MainWindow::onExportClicked(const std::string& kind) {
    const std::string message = ExportCurrentShape(this, state_.shape, kind);
    if (message.empty()) return;
    memo_->appendPlainText(QString::fromStdString(message));
    log(message);
}

void MainWindow::onRemoteHelpClicked() {
    if (webshop::StartRemoteHelp(store_, Q(state_.programDir))) return;
    const QString program = webshop::RemoteHelpProgram(store_, Q(state_.programDir));
    const QString text =
        program.isEmpty()
            ? tr("No remote-help program is set. Name the program in the settings file: key \"RemoteHelp\" in section "
                 "[WEBSHOP], for example RemoteHelp=/usr/bin/your-remote-help.")
            : tr("No remote-help program was found at %1. Install it there, or name the program in the settings file: "
                 "key \"RemoteHelp\" in section [WEBSHOP].")
                  .arg(QDir::toNativeSeparators(program));
    QMessageBox(QMessageBox::Information, tr("Remote Help"), text, QMessageBox::Ok, this).exec();
}

}  // namespace lumetra
