#pragma once

// The DIY corpus builder's run in the main window, shared by the run and its text sources.

#include "diycorpusbuilder.h"

#include <QString>
#include <memory>

struct DIYBuilderRun {
    kv::diy::DIYTokeniserSettings settings;
    std::unique_ptr<kv::diy::DIYCorpusBuilder> builder;
    // What the user is told when the run's texts hold no token at all; set by the source.
    QString nowords;
};
