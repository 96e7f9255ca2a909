#pragma once

// A real HTTP corpus server on 127.0.0.1 for the tests: the server methods in their REST
// form, answered from a corpus of text it indexes itself, with failures a test can order.
// It runs on a thread of its own, so that blocking client calls on any thread reach it.
// Every member is safe to call from any thread.

#include "corpus.h"
#include "servermethods.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace kvtest {

class Front;

// One listed corpus, made from the texts of some categories of the server's corpus.
struct CorpusListing {
    QString schema; // the client names it "db:" + schema
    QString displayName;
    QString category;
    QString details; // mini-HTML
    QString language = QStringLiteral("English");
    QString status;
    QString url;
    QString greyOutList;
    QStringList textCategories; // empty: every text
    QString source;             // empty: the server's own corpus; "brown": the Brown corpus
    QString accessCode;         // listed only when the request carries it; empty: always
    bool sleeping = false;      // too busy: concordance requests get a notice and no lines
    int normWithoutFeature = 0; // 1..51: its priming norm table has no row for that feature
};

struct WordList {
    int id = 0;
    QString displayName;
    QString details;
    QString status;
    QStringList words;
};

// What a method does instead of its ordinary answer. The delay comes first, then the first
// of the listed failures that is set.
struct MethodBehaviour {
    int delayMs = 0;
    bool dropConnection = false; // close the connection without an answer
    bool unauthorised = false;   // 401 whatever the credentials
    QString exceptionText;       // 500 {"error": exceptionText}
    // Replaces the outputs and result; QByteArray travels as a packet, int, QString and bool
    // as themselves.
    std::optional<QVariantList> answer;
    bool damagePackets = false; // every packet of the answer cut short
    int dropColumn = -1;        // every packet of the answer without its column at this index
    QString dropField;          // every packet of the answer that has this field without it
    bool cutAnswer = false;     // the answer's first half, then the connection closed
    bool silent = false;        // take the request and never answer; comes after the delay
    // Changes the answer (given or computed) before it is sent: a table without some of its
    // fields, say. Runs on the server's thread.
    std::function<void(QVariantList &outputs)> alter;
};

struct ServerCall {
    QString method;      // the name as called, also an unknown one
    quint16 port = 0;    // the server port the request came in on
    QVariantList inputs; // int, QString, bool, QByteArray (packet); raw JSON values when they did not fit
};

class CorpusServer {
public:
    // Loads and indexes the corpus, then listens on a free port. Raises CorpusError on a
    // corpus that cannot be used and std::runtime_error when no port can be opened.
    // With a Brown folder (Corpus::brownFolder()) the Brown corpus is served too, listed
    // first as "brown", so that the main and the second corpus stay the small one's.
    explicit CorpusServer(const QString &corpusFolder = Corpus::builtinFolder(),
                          const QString &brownFolder = QString());
    // Serves a corpus already loaded (such as Corpus::loadBrownTexts).
    explicit CorpusServer(Corpus corpus, const QString &brownFolder = QString());
    ~CorpusServer();
    CorpusServer(const CorpusServer &) = delete;
    CorpusServer &operator=(const CorpusServer &) = delete;

    quint16 port() const { return m_port; }
    // One more free port on the same server (say, the home-network port beside the off-site one).
    quint16 openAnotherPort();
    // Listens on this port too (a fixed port the program under test was told of); false when taken.
    bool openPort(quint16 port);
    const Corpus &corpus() const;
    const Corpus *brownCorpus() const; // null when not served

    // Defaults: "kvoread" / "kv301".
    void setCredentials(const QString &user, const QString &password);
    // Defaults: "3.30.1"; 10000, 10000000, 10000000, 20.
    void setServerVersion(const QString &version);
    void setLimits(int files, int pairsOrInstances, int headwords, int multiSearchTerms);
    void setNewsAlert(const QString &text);
    // The plots' sample: how many texts they cover, the listing's first ones (0, the default: all).
    void setPlotLimit(int texts);
    // The start-up data lists those whose access code the request carries (or that need
    // none), in this order; its main corpus is the last listed, its second the one before.
    void setListings(const QList<CorpusListing> &listings);
    QList<CorpusListing> listings() const;
    QList<WordList> wordLists() const;
    // Replaces the saved word lists (the start-up data's and those the word-list requests read).
    void setWordLists(const QList<WordList> &lists);

    void setBehaviour(const QString &method, const MethodBehaviour &behaviour);
    void clearBehaviour(const QString &method);
    void clearBehaviours();
    // For calls that come in on this port only, in place of the method's behaviour on all
    // ports; cleared with the others.
    void setPortBehaviour(quint16 port, const QString &method, const MethodBehaviour &behaviour);

    // Back to the state it started in: credentials, version, limits, news alert, listings,
    // word lists and plot limit as made, no behaviours, an empty call log. The ports stay open.
    void reset();

    QList<ServerCall> calls() const;
    int callCount(const QString &method) const;
    void clearCalls();

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
    Front *m_front = nullptr; // lives on m_thread
    quint16 m_port = 0;
};

} // namespace kvtest
