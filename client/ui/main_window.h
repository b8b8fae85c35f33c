#pragma once
#include "core/client_state.h"
#include "core/trace_workflow.h"
#include "webshop/settings_file_store.h"
#include "webshop/webshop_context.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;

namespace lumetra {

class DigitizeDialog;
class ImportShapeDialog;
class TraceControl;
class ShapeView;

namespace webshop {
class AccountsWidget;
class UpdateCheckController;
class UploadDialog;
}  // namespace webshop

// Whether the self-updater is part of this build (ONDEX_UPDATER): without it
// the update check and its menu entry do not exist.
#ifndef LUMETRA_UPDATER
#define LUMETRA_UPDATER 1
#endif

// The main window: the "Trace" page with the shape view, the trace buttons
// and the log memo, and the "Config" page that edits the tracer settings.
// The Config page is only a view of the settings file: every activation
// reloads it, and a trace reads the file, not the page. The import, tablet,
// upload and account windows are created once and kept.
class MainWindow : public QMainWindow, private TracePrompts {
    Q_OBJECT
public:
    // control: the driver to trace with (the window takes it over); null
    // hosts the BreloOndex control.
    explicit MainWindow(ClientState& state, TraceControl* control = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the current shape (an import, a drawing) and redraws it.
    void setCurrentShape(const CurrentShape& shape);
    // Imports an OMA file as the current shape (`lumetra FILE.oma`); false,
    // with the reason in `error`, when the file holds no usable shape.
    bool openShapeFile(const QString& path, QString* error);
    // The About box's text: versions of the client and the driver, licence.
    QString aboutText() const;
    const CurrentShape& currentShape() const { return state_.shape; }
    ClientState& state() { return state_; }
    TraceWorkflow& traceWorkflow() { return *workflow_; }

    // Controls, for the windows that hook into this one and for tests.
    QTabWidget* pages() const { return pages_; }
    ShapeView* shapeView() const { return view_; }
    QSlider* zoomSlider() const { return zoom_; }
    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* traceButton() const { return traceButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QPushButton* importButton() const { return importButton_; }
    QPushButton* digitizeButton() const { return digitizeButton_; }
    QPushButton* uploadButton() const { return uploadButton_; }
    QPushButton* remoteHelpButton() const { return remoteHelpButton_; }
    QProgressBar* busyIndicator() const { return busy_; }
    QComboBox* modelBox() const { return model_; }
    QComboBox* portBox() const { return port_; }
    QComboBox* deviceBox() const { return device_; }
    QComboBox* dataRateBox() const { return dataRate_; }
    QComboBox* charLengthBox() const { return charLength_; }
    QComboBox* parityBox() const { return parity_; }
    QComboBox* stopBitsBox() const { return stopBits_; }
    QComboBox* flowControlBox() const { return flowControl_; }
    QLineEdit* ipAddressEdit() const { return ipAddress_; }
    QLineEdit* ipPortEdit() const { return ipPort_; }
    QListWidget* accountList() const;
    QPushButton* addAccountButton() const;
    QPushButton* editAccountButton() const;
    QPushButton* deleteAccountButton() const;
    webshop::AccountsWidget* accountsWidget() const { return accounts_; }
    ImportShapeDialog* importDialog() const { return import_; }
    DigitizeDialog* digitizeDialog() const { return digitize_; }
    webshop::UploadDialog* uploadDialog() const { return upload_; }
    QMenu* helpMenu() const { return help_; }
#if LUMETRA_UPDATER
    webshop::UpdateCheckController* updateChecker() const { return updates_; }
    QTimer& updateCheckTimer() { return updateCheck_; }
#endif
    // The settings file as the webshop pieces see it.
    webshop::SettingsFileStore& settingsStore() { return store_; }
    QPushButton* saveButton() const { return saveButton_; }
    QLabel* releaseLabel() const { return release_; }

public slots:
    // Every time the window becomes active: the Trace page, the Config page
    // reloaded from the file, the port rule, the update check scheduled.
    void onActivated();
    void onPortChanged(const QString& text);
    void onSaveClicked();
    void onTraceClicked();
    void onStopClicked();
    void onZoomChanged(int position);
    void refreshUserList();
    void onImportShapesClicked();
    void onDigitizeClicked();
    void onUploadClicked();
    void onRemoteHelpClicked();
    void showAbout();
#if LUMETRA_UPDATER
    // One update check per enabling of the timer, or per use of the menu.
    void onUpdateCheckTimeout();
#endif

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showError(const QString& caption, const QString& text) override;
    std::optional<QString> askDistance() override;

    QWidget* buildTracePage();
    QWidget* buildConfigPage();
    void buildMenu();
    void onFirstShow();
    void showMappedDevice();
    void setBusy(bool busy);
    void log(const std::string& text) const;

    ClientState& state_;
    webshop::SettingsFileStore store_{state_.settings};
    std::unique_ptr<webshop::WebshopContext> webshop_;
    TraceControl* host_ = nullptr;
    TraceWorkflow* workflow_ = nullptr;
    bool shown_ = false;
#if LUMETRA_UPDATER
    QTimer updateCheck_;
    int quietDay_ = -1;  // the day the update check last asked or showed an error
#endif

    QTabWidget* pages_ = nullptr;
    ShapeView* view_ = nullptr;
    QSlider* zoom_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* traceButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* digitizeButton_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QPushButton* remoteHelpButton_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QLabel* release_ = nullptr;
    QComboBox* model_ = nullptr;
    QComboBox* port_ = nullptr;
    QComboBox* device_ = nullptr;
    QLabel* devicesFound_ = nullptr;
    QComboBox* dataRate_ = nullptr;
    QComboBox* charLength_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QComboBox* flowControl_ = nullptr;
    QLineEdit* ipAddress_ = nullptr;
    QLineEdit* ipPort_ = nullptr;
    webshop::AccountsWidget* accounts_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    ImportShapeDialog* import_ = nullptr;
    DigitizeDialog* digitize_ = nullptr;
    webshop::UploadDialog* upload_ = nullptr;
    QMenu* help_ = nullptr;
#if LUMETRA_UPDATER
    webshop::UpdateCheckController* updates_ = nullptr;
#endif
};

}  // namespace lumetra
