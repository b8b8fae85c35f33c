#include "ui/import_shape_dialog.h"

#include "sources/oma_file.h"
#include "sources/source_kinds.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace lumetra {
namespace {

constexpr qsizetype kMaxShownLine = 1000;

// SQLite texts are UTF-8; DBF tables and lab exports are 8-bit code page text.
QString DisplayText(const std::string& text) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return utf8.hasError() ? QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())) : decoded;
}

}  // namespace

ImportShapeDialog::ImportShapeDialog(QWidget* parent)
    : QDialog(parent),
      listBox_(new QListWidget(this)),
      message_(new QLabel(this)),
      import_(new QPushButton(tr("Import shape file"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)),
      takeButton_(new QPushButton(tr("Take"), this)) {
    setWindowTitle(tr("Import shape file"));
    import_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    cancel_->hide();
    // Enter takes the selected line, as a double click does.
    takeButton_->setDefault(true);
    takeButton_->setEnabled(false);
    QFont listFont = listBox_->font();
    listFont.setPointSize(16);
    listBox_->setFont(listFont);
    message_->setWordWrap(true);
    message_->setStyleSheet("color: #b00000");
    message_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(import_);
    layout->addWidget(cancel_);
    layout->addWidget(message_);
    layout->addWidget(listBox_, 1);
    layout->addWidget(takeButton_, 0, Qt::AlignRight);
    resize(640, 480);
    connect(import_, &QPushButton::clicked, this, &ImportShapeDialog::chooseFile);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelRead_.store(true); });
    connect(listBox_, &QListWidget::itemDoubleClicked, this, &ImportShapeDialog::takeLine);
    connect(takeButton_, &QPushButton::clicked, this, [this] { takeLine(listBox_->currentItem()); });
    connect(listBox_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { takeButton_->setEnabled(item != nullptr); });
    poll_.setInterval(20);
    connect(&poll_, &QTimer::timeout, this, &ImportShapeDialog::pollReading);
}

ImportShapeDialog::~ImportShapeDialog() { stopReading(); }

void ImportShapeDialog::done(int result) {
    // Closing the window ends a read that is still running.
    stopReading();
    QDialog::done(result);
}

void ImportShapeDialog::stopReading() {
    if (!worker_.joinable()) return;
    cancelRead_.store(true);
    worker_.join();
    poll_.stop();
    cancel_->hide();
    import_->setEnabled(true);
    list_ = {};
}

QStringList ImportShapeDialog::fileFilters() {
    // Both cases of each extension: file names on Linux keep their case.
    QStringList filters;
    QStringList all;
    for (const SourceKindInfo& k : SourceKinds()) {
        const QString upper = QStringLiteral("*") + QLatin1String(k.extension);
        const QString patterns = upper.toLower() + QLatin1Char(' ') + upper;
        all << patterns;
        filters << QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("lumetra::SourceKinds", k.label), patterns);
    }
    filters.prepend(tr("All shape files (%1)").arg(all.join(QLatin1Char(' '))));
    return filters;
}

// The labels of the shape-source table, for the translation tools.
[[maybe_unused]] constexpr const char* kSourceLabels[] = {
    QT_TRANSLATE_NOOP("lumetra::SourceKinds", "OMA file"),
    QT_TRANSLATE_NOOP("lumetra::SourceKinds", "Zintrel file"),
    QT_TRANSLATE_NOOP("lumetra::SourceKinds", "Quelvar Clone DBF Database"),
    QT_TRANSLATE_NOOP("lumetra::SourceKinds", "Pentoral SQLite Database"),
};

QString ImportShapeDialog::message() const { return message_->isVisible() ? message_->text() : QString(); }

void ImportShapeDialog::showEvent(QShowEvent* event) {
    // Each showing starts empty, so closing it without a choice imports nothing.
    forgetAll();
    QDialog::showEvent(event);
}

void ImportShapeDialog::forgetAll() {
    stopReading();
    listBox_->clear();
    list_ = {};
    chosen_.reset();
    showMessage({});
}

void ImportShapeDialog::showMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

void ImportShapeDialog::chooseFile() {
    forgetAll();
    QString filter = lastFilter_;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Import shape file"), QString(), fileFilters().join(";;"), &filter);
    if (path.isEmpty()) return;
    if (filter != lastFilter_) {
        lastFilter_ = filter;
        emit filterChosen(filter);
    }
    importFile(path);
}

void ImportShapeDialog::importFile(const QString& path) {
    forgetAll();
    const std::string file = path.toStdString();
    const SourceKind kind = SourceKindOf(file);
    if (kind == SourceKind::Oma) {
        ImportedShape shape;
        std::string error;
        if (!ImportOmaFileAt(file, shape, error)) {
            showMessage(path + ": " + DisplayText(error));
            return;
        }
        chosen_ = std::move(shape);
        accept();
        return;
    }
    readingPath_ = path;
    finished_.store(false);
    cancelRead_.store(false);
    import_->setEnabled(false);
    cancel_->show();
    showMessage(tr("Reading %1 ...").arg(path));
    worker_ = std::thread([this, file] {
        list_ = ReadShapeList(file, &cancelRead_);
        finished_.store(true, std::memory_order_release);
    });
    poll_.start();
}

void ImportShapeDialog::pollReading() {
    if (!finished_.load(std::memory_order_acquire)) return;
    poll_.stop();
    worker_.join();
    cancel_->hide();
    import_->setEnabled(true);
    showList();
    emit listRead();
}

void ImportShapeDialog::showList() {
    showMessage({});
    if (!list_.error.empty()) {
        showMessage(readingPath_ + ": " + DisplayText(list_.error));
        return;
    }
    for (std::size_t i = 0; i < list_.entries.size(); ++i) {
        // A pathological line is shown shortened; the choice uses the entry, not the text.
        QString line = DisplayText(list_.entries[i].listLine);
        if (line.size() > kMaxShownLine) line = line.left(kMaxShownLine) + QChar(0x2026);
        auto* item = new QListWidgetItem(line, listBox_);
        item->setData(Qt::UserRole, static_cast<qulonglong>(i));
    }
    if (list_.cut) {
        showMessage(QString::fromStdString(CutNotice()));
    } else if (list_.entries.empty()) {
        showMessage(tr("The file holds no shapes."));
    }
}

void ImportShapeDialog::takeLine(QListWidgetItem* item) {
    if (!item) return;
    ImportedShape shape;
    std::string error;
    // The key is the line's text before "|", which is the entry's number;
    // taken from the entry itself so that no text conversion can change it.
    const auto index = static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong());
    if (index >= list_.entries.size()) return;
    if (!ChooseShape(list_, KeyOfListLine(list_.entries[index].listLine), shape, error)) {
        showMessage(DisplayText(error));
        return;
    }
    chosen_ = std::move(shape);
    accept();
}

}  // namespace lumetra
