#include "ui/main_window.h"

#include "breloondex.h"
#include "core/driver_settings.h"
#include "core/ondex_host.h"
#include "core/shape_view.h"
#include "shape/file_tools.h"
#include "sources/digitize_dialog.h"
#include "sources/import_shape_dialog.h"
#include "sources/oma_file.h"
#include "webshop/accounts_widget.h"
#include "webshop/release_date.h"
#include "webshop/remote_help.h"
#include "webshop/upload_dialog.h"
#if LUMETRA_UPDATER
#include "webshop/update_check_controller.h"
#endif

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumetra {
namespace {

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

MainWindow::MainWindow(ClientState& state, TraceControl* control, QWidget* parent)
    : QMainWindow(parent), state_(state), host_(control ? control : new OndexHost) {
    setWindowTitle(QStringLiteral("Brelo - Web Tracing Client (IP)"));
    host_->setParent(this);
    workflow_ = new TraceWorkflow(*host_, state_.settings, state_.shape, *this, state_.logPath, this);
    // Finds the secret store and moves clear passwords out of the file.
    webshop_ = std::make_unique<webshop::WebshopContext>(store_);
    import_ = new ImportShapeDialog(this);
    digitize_ = new DigitizeDialog(this);
    upload_ = new webshop::UploadDialog(store_, webshop_->accounts(), Q(state_.logPath), this);
#if LUMETRA_UPDATER
    updates_ = new webshop::UpdateCheckController(store_, Q(state_.programDir), Q(state_.logPath), this);
    if (const auto running = webshop::ParseReleaseDate(state_.releaseDate)) updates_->SetRunningRelease(*running);
    // Closing one of these boxes activates the window again, which would arm
    // the next check at once: after a question or an error of the check the
    // window asks no more that day (the next start of the program does).
    updates_->askUpdate = [this] {
        quietDay_ = webshop::TodayDayNumber();
        return QMessageBox::question(this, QStringLiteral("Software update"),
                                     QStringLiteral("There is a new software release available, do you want to "
                                                    "update now ?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    updates_->showError = [this](const QString& caption, const QString& text) {
        quietDay_ = webshop::TodayDayNumber();
        QMessageBox::critical(this, caption, text);
    };
    // The updater replaces this program: end it once the updater runs.
    connect(updates_, &webshop::UpdateCheckController::quitRequested, this, [this] {
        close();
        QApplication::quit();
    });
    updateCheck_.setInterval(1000);
    connect(&updateCheck_, &QTimer::timeout, this, &MainWindow::onUpdateCheckTimeout);
#endif

    pages_ = new QTabWidget;
    pages_->addTab(buildTracePage(), QStringLiteral("Trace"));
    pages_->addTab(buildConfigPage(), QStringLiteral("Config"));
    setCentralWidget(pages_);
    buildMenu();

    connect(workflow_, &TraceWorkflow::memoLine, memo_, &QPlainTextEdit::appendPlainText);
    connect(workflow_, &TraceWorkflow::shapeChanged, view_, qOverload<>(&QWidget::update));
    connect(workflow_, &TraceWorkflow::busyChanged, this, &MainWindow::setBusy);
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
    zoom_->setToolTip(QStringLiteral("zoom"));
    connect(zoom_, &QSlider::valueChanged, this, &MainWindow::onZoomChanged);

    traceButton_ = new QPushButton(QStringLiteral("Start Tracing"));
    stopButton_ = new QPushButton(QStringLiteral("Stop"));
    stopButton_->setEnabled(false);
    importButton_ = new QPushButton(QStringLiteral("Import shapes"));
    digitizeButton_ = new QPushButton(QStringLiteral("Digitize Shape from tablet"));
    uploadButton_ = new QPushButton(QStringLiteral("Upload data to webshop"));
    remoteHelpButton_ = new QPushButton(QStringLiteral("Remote Help"));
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
    for (QPushButton* b : {traceButton_, stopButton_, importButton_, digitizeButton_, uploadButton_, remoteHelpButton_}) {
        buttons->addWidget(b);
    }
    buttons->addWidget(busy_);
    buttons->addStretch();
    auto* releaseRow = new QHBoxLayout;
    releaseRow->addWidget(new QLabel(QStringLiteral("Current software release : ")));
    release_ = new QLabel;
    releaseRow->addWidget(release_);
    releaseRow->addStretch();
    buttons->addLayout(releaseRow);

    auto* left = new QVBoxLayout;
    left->addWidget(view_, 1);
    left->addWidget(zoom_);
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
    auto* tracer = new QGroupBox(QStringLiteral("Tracer configuration"));
    model_ = EditableCombo({}, QString());
    port_ = EditableCombo({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "TCPIP",
                           "TCPIP Passive", "USB GT3000", "USB GT5000"},
                          "COM1");
    device_ = EditableCombo({}, QString());
    device_->setToolTip(QStringLiteral("device the COM port stands for (section PORTS); empty: the driver's default"));
    devicesFound_ = new QLabel;
    devicesFound_->setWordWrap(true);
    dataRate_ = EditableCombo({"9600", "19200", "38400", "57600", "115200"}, "19200");
    charLength_ = EditableCombo({"8", "7"}, "8");
    parity_ = EditableCombo({"Keine", "Ungerade", "Gerade"}, "Keine");
    stopBits_ = EditableCombo({"1", "1,5", "2"}, "1");
    flowControl_ = EditableCombo({"Keine", "DTRDSR", "RTSCTS", "XONXOFF"}, "Keine");
    ipAddress_ = new QLineEdit(QStringLiteral("192.168.0.0"));
    ipAddress_->setEnabled(false);
    ipPort_ = new QLineEdit(QStringLiteral("50000"));
    ipPort_->setEnabled(false);
    connect(port_, &QComboBox::currentTextChanged, this, &MainWindow::onPortChanged);

    auto* form = new QFormLayout(tracer);
    form->addRow(QStringLiteral("model:"), model_);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(port_);
    portRow->addWidget(new QLabel(QStringLiteral("device:")));
    portRow->addWidget(device_, 1);
    form->addRow(QStringLiteral("port:"), portRow);
    form->addRow(QStringLiteral("serial devices:"), devicesFound_);
    form->addRow(QStringLiteral("data rate:"), dataRate_);
    form->addRow(QStringLiteral("data bits:"), charLength_);
    form->addRow(QStringLiteral("parity:"), parity_);
    form->addRow(QStringLiteral("stop bits:"), stopBits_);
    form->addRow(QStringLiteral("flow control:"), flowControl_);
    form->addRow(QStringLiteral("IP Address:"), ipAddress_);
    form->addRow(QStringLiteral("Port:"), ipPort_);

    // "Webshop user credentials": the list with Add, Delete, Edit and double click.
    accounts_ = new webshop::AccountsWidget(webshop_->accounts());
    accounts_->SetNotice(Q(webshop_->notice()));

    saveButton_ = new QPushButton(QStringLiteral("Save"));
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

void MainWindow::buildMenu() {
    help_ = menuBar()->addMenu(QStringLiteral("&Help"));
#if LUMETRA_UPDATER
    help_->addAction(QStringLiteral("Check for &updates"), this, &MainWindow::onUpdateCheckTimeout);
#endif
    help_->addAction(QStringLiteral("&About Lumetra"), this, &MainWindow::showAbout);
}

QString MainWindow::aboutText() const {
    return QStringLiteral("Lumetra %1 (release %2)\nBreloOndex tracer driver %3\n\n"
                          "The desktop client for frame tracers and the lens webshop.\n"
                          "Copyright (c) The BreloOndex and Lumetra authors. MIT licence.")
        .arg(QStringLiteral(BRELOONDEX_VERSION_STRING), Q(state_.releaseDate), QString::fromUtf8(ondex_version()));
}

void MainWindow::showAbout() { QMessageBox::about(this, QStringLiteral("About Lumetra"), aboutText()); }

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        onFirstShow();
        onActivated();
    }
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

void MainWindow::onActivated() {
    SettingsFile& ini = state_.settings;
    pages_->setCurrentIndex(0);
    const int model = ini.readInteger("MAIN", "TracerModell", 0);
    if (const auto name = state_.models.nameForNumber(model)) model_->setCurrentText(Q(*name));
    port_->setCurrentText(Q(ini.readString("MAIN", "TracerPort", "COM1")));
    dataRate_->setCurrentText(Q(ini.readString("MAIN", "TracerDataRate", "9600")));
    charLength_->setCurrentText(Q(ini.readString("MAIN", "TracerCharLength", "8")));
    parity_->setCurrentText(Q(ini.readString("MAIN", "TracerParity", "Keine")));
    stopBits_->setCurrentText(Q(ini.readString("MAIN", "TracerStopBits", "1")));
    flowControl_->setCurrentText(Q(ini.readString("MAIN", "TracerFlowControl", "Keine")));
    ipAddress_->setText(Q(ini.readString("MAIN", "TracerIPAddress", "192.160.0.0")));
    ipPort_->setText(Q(ini.readString("MAIN", "TracerIPPort", "50000")));
    onPortChanged(port_->currentText());

    QStringList devices;
    for (const std::string& path : ListSerialDevices()) devices << Q(path);
    const QString mapped = device_->currentText();
    device_->clear();
    device_->addItems(devices);
    device_->setCurrentText(mapped);
    devicesFound_->setText(devices.isEmpty() ? QStringLiteral("none found") : devices.join(QStringLiteral(", ")));
    showMappedDevice();

#if LUMETRA_UPDATER
    if (ini.readInteger("MAIN", "NOUPDATECHECK", 0) != 1 &&
        ini.readInteger("MAIN", "LastUpdateCheck", 0) != webshop::TodayDayNumber() &&
        quietDay_ != webshop::TodayDayNumber()) {
        updateCheck_.start();
    }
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
    device_->setCurrentText(com ? Q(state_.settings.readString("PORTS", S(port), "")) : QString());
}

void MainWindow::onSaveClicked() {
    SettingsFile& ini = state_.settings;
    ini.writeInteger("MAIN", "TracerModell", state_.models.numberForName(S(model_->currentText())));
    ini.writeString("MAIN", "TracerPort", S(port_->currentText()));
    ini.writeString("MAIN", "TracerDataRate", S(dataRate_->currentText()));
    ini.writeString("MAIN", "TracerCharlength", S(charLength_->currentText()));
    ini.writeString("MAIN", "TracerParity", S(parity_->currentText()));
    ini.writeString("MAIN", "TracerStopBits", S(stopBits_->currentText()));
    ini.writeString("MAIN", "TracerFlowControl", S(flowControl_->currentText()));
    ini.writeString("MAIN", "TracerIPAddress", S(ipAddress_->text()));
    ini.writeString("MAIN", "TracerIPPort", S(ipPort_->text()));
    const QString port = port_->currentText();
    if (port.startsWith(QStringLiteral("COM"))) {
        const QString device = device_->currentText().trimmed();
        if (device.isEmpty()) {
            ini.deleteKey("PORTS", S(port));
        } else {
            ini.writeString("PORTS", S(port), S(device));
        }
    }
}

void MainWindow::onTraceClicked() { workflow_->start(); }

void MainWindow::onStopClicked() { workflow_->stop(); }

void MainWindow::setBusy(bool busy) {
    stopButton_->setEnabled(busy);
    busy_->setVisible(busy);
}

void MainWindow::onZoomChanged(int position) {
    state_.shape.zoomFactor = position / 12.0;
    view_->update();
}

void MainWindow::setCurrentShape(const CurrentShape& shape) {
    const double zoom = state_.shape.zoomFactor;
    state_.shape = shape;
    state_.shape.zoomFactor = zoom;
    view_->update();
}

bool MainWindow::openShapeFile(const QString& path, QString* error) {
    ImportedShape imported;
    std::string why;
    if (!ImportOmaFileAt(S(path), imported, why) || imported.webOmaHex.empty()) {
        if (error) *error = path + QStringLiteral(": ") + Q(why.empty() ? "holds no shape" : why);
        return false;
    }
    log("Opening shape file " + S(path));
    CurrentShape shape = state_.shape;
    TakeShape(shape, imported);
    log("Imported OMA data WEB :" + shape.webOmaHex);
    setCurrentShape(shape);
    return true;
}

void MainWindow::refreshUserList() { accounts_->RefreshUserList(); }

void MainWindow::showError(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, this);
    box.exec();
}

std::optional<QString> MainWindow::askDistance() {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, QStringLiteral("Stegbreite"),
                                                 QStringLiteral("Stegbreite eingeben (1mm - 30mm):"),
                                                 QLineEdit::Normal, QStringLiteral("0"), &ok);
    // Cancel gives the default, so the question comes again.
    return ok ? answer : QStringLiteral("0");
}

void MainWindow::onImportShapesClicked() {
    if (import_->exec() != QDialog::Accepted || !import_->chosenShape()) return;
    const ImportedShape& imported = *import_->chosenShape();
    log("Importing a shape file");
    CurrentShape shape = state_.shape;
    TakeShape(shape, imported);
    log("Imported OMA data RAW :" + shape.shapeOmaHex);
    log("Imported OMA data WEB :" + shape.webOmaHex);
    setCurrentShape(shape);
}

void MainWindow::onDigitizeClicked() {
    if (digitize_->exec() != QDialog::Accepted || !digitize_->takenShape()) return;
    CurrentShape shape = state_.shape;
    // The drawn outline replaces the points too, so that the view and the
    // upload show one shape.
    TakeShape(shape, *digitize_->takenShape());
    log("OMA Digitizerdata WEB (2):" + shape.webOmaHex);
    setCurrentShape(shape);
}

void MainWindow::onUploadClicked() {
    const CurrentShape& s = state_.shape;
    // Without a web OMA text there is nothing to send: nothing happens.
    upload_->OpenFor({s.webOmaHex, s.boxWidth, s.boxHeight, s.lensDistance});
}

void MainWindow::onRemoteHelpClicked() { webshop::StartRemoteHelp(store_, Q(state_.programDir)); }

#if LUMETRA_UPDATER
void MainWindow::onUpdateCheckTimeout() {
    updateCheck_.stop();
    // The FTP work runs on a worker thread; a newer release is asked about.
    updates_->RunCheck();
}
#endif

}  // namespace lumetra
