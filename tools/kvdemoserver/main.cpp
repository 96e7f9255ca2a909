// kvdemoserver: the tests' loopback corpus server run on its own, a stand-in for the corpus
// service for trying the program and for development. It serves a folder of texts on
// 127.0.0.1 at two free ports, a home-network one and an off-site one, until it is stopped.

#include "corpusserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

const char kUsage[] =
    "Usage: kvdemoserver [FOLDER]\n"
    "       kvdemoserver --help\n"
    "\n"
    "Serves the texts of FOLDER (<Category>/<title>.txt, or <title>.txt files right in it) as a\n"
    "corpus on 127.0.0.1 until it is stopped; Brown's texts (ca01.txt .. cr09.txt) fall into\n"
    "Brown's twelve categories by their genre letter. Without FOLDER: the Brown corpus's plain texts in\n"
    "build/brown-text when they are there, else the tests' own small corpus.\n"
    "The last line printed at start-up, KOVAREN_SERVER_PORTS=HOME,OFFSITE, is the setting that\n"
    "points the program at it (with the program's arguments /ip 127.0.0.1).\n"
    "docs/testserver.md describes what it answers.\n";

QString defaultFolder()
{
    const QDir brown(QStringLiteral(KV_BROWN_TEXT_DIR));
    if (!brown.entryList({QStringLiteral("*.txt")}, QDir::Files).isEmpty())
        return brown.path();
    return kvtest::Corpus::builtinFolder();
}

// A folder other than the tests' own corpus is listed as one corpus of all its texts, named after
// the folder, or "Brown Corpus" for Brown's texts.
kvtest::CorpusListing listingOf(const QString &folder, const kvtest::Corpus &corpus)
{
    const bool brown = kvtest::Corpus::holdsBrownTexts(folder);
    const QString name = brown ? QStringLiteral("Brown Corpus") : QFileInfo(QDir(folder).absolutePath()).fileName();
    kvtest::CorpusListing listing;
    listing.schema = QStringLiteral("demo");
    listing.displayName = name;
    listing.category = QStringLiteral("Demo corpora");
    listing.details =
        QStringLiteral("<B>%1</B><BR>%2 texts%3 from %4, served by kvdemoserver.")
            .arg(name.toHtmlEscaped())
            .arg(corpus.texts().size())
            .arg(brown ? QStringLiteral(" of edited American English of 1961 in Brown's categories") : QString())
            .arg(QDir(folder).absolutePath().toHtmlEscaped());
    listing.status = QStringLiteral("Allow Full Text");
    return listing;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == u"--help" || args.value(0) == u"-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() > 1 || args.value(0).startsWith(u'-')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString folder = args.isEmpty() ? defaultFolder() : args[0];

    std::unique_ptr<kvtest::CorpusServer> server;
    quint16 home = 0;
    try {
        QElapsedTimer timer;
        timer.start();
        // The Brown texts in Brown's categories, by the genre letter of their names.
        if (kvtest::Corpus::holdsBrownTexts(folder))
            server = std::make_unique<kvtest::CorpusServer>(kvtest::Corpus::loadBrownTexts(folder));
        else
            server = std::make_unique<kvtest::CorpusServer>(folder);
        const kvtest::Corpus &corpus = server->corpus();
        if (QDir(folder).absolutePath() != QDir(kvtest::Corpus::builtinFolder()).absolutePath())
            server->setListings({listingOf(folder, corpus)});
        home = server->openAnotherPort();
        std::printf("kvdemoserver: %lld texts, %d words, from %s, indexed in %.1f s\n",
                    static_cast<long long>(corpus.texts().size()), corpus.tokenCount(),
                    qPrintable(QDir::toNativeSeparators(QDir(folder).absolutePath())), timer.elapsed() / 1000.0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kvdemoserver: %s\n", e.what());
        return 1;
    }
    std::printf("kvdemoserver: serving on 127.0.0.1, home-network port %u, off-site port %u; user kvoread\n",
                unsigned(home), unsigned(server->port()));
    std::printf("KOVAREN_SERVER_PORTS=%u,%u\n", unsigned(home), unsigned(server->port()));
    std::fflush(stdout);
    return app.exec();
}
