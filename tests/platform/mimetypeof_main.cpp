// Prints the type a fresh process's type database gives a file name, as a file manager would see it.

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(argv[1]), QMimeDatabase::MatchExtension);
    QTextStream(stdout) << type.name() << '\n' << type.comment() << '\n';
    return 0;
}
