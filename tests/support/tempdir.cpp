/*
 * QTemporaryDir creates the folder on construction; the constructor body only checks it.
 */
#include "tempdir.h"

#include "fixturefailed.h"

namespace kvtest {

TempDir::TempDir()
{
    if (!m_dir.isValid())
        fixturefailed(QStringLiteral("no temporary folder: ") + m_dir.errorString());
}

} // namespace kvtest
