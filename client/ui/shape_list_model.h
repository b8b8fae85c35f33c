#pragma once
#include "sources/shape_list.h"

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace lumetra {

// A source's text for the window: SQLite texts are UTF-8; DBF tables and lab
// exports are 8-bit code page text.
QString SourceText(const std::string& text);

// The lines of a shape list for a list view. Rows are made when the view
// asks for them, so a list at its capacity costs only the lines in sight.
// The entries belong to the caller and must stay unchanged while shown.
class ShapeListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Shows these entries; nullptr shows none.
    void show(const std::vector<ShapeEntry>* entries);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // What a row shows: the entry's line as text, a pathological one shortened.
    static QString lineText(const std::string& listLine);

private:
    const std::vector<ShapeEntry>* entries_ = nullptr;
};

}  // namespace lumetra
