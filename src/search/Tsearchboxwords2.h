#pragma once

#include <QString>
#include <QStringList>

// The parsed request of one search box. Its words and instructions arrive with the query syntax.
class Tsearchboxwords2 {
public:
    QString boxtext;
    QStringList words;
};
