// An overlapper over a private read store whose reference sequences are
// seeded into a table, for the overlapper tests.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AlignTestSupport.h"
#include "Context.h"
#include "Overlapper.h"
#include "SeedTable.h"
#include "SeqCache.h"
#include "TestSupport.h"

namespace overlaptest {

struct SeededStore {
    testsupport::TempDir dir;
    Context ctx;
    SeqCache store;
    std::vector<std::string> seqs;
    std::unique_ptr<SeedTable> table;
    std::unique_ptr<Overlapper> ovlp;

    // `mode` is the seed table's mode; `kind` the project kind.
    SeededStore(int mode, const std::vector<std::string>& sequences, const char* kind)
        : ctx(dir.path(), kind, false, true, false), store(&ctx, false), seqs(sequences) {
        seed(mode);
    }
    // Builds the table and a new overlapper from the Context's settings as
    // they are now.
    void seed(int mode) {
        ovlp.reset();
        int longest = 0;
        for (const std::string& s : seqs) longest = std::max(longest, (int)s.size());
        table.reset(new SeedTable((int)seqs.size(), longest, &ctx, mode, false, 0));
        for (size_t i = 0; i < seqs.size(); i++) {
            store.setRefBases((int)i, (int)seqs[i].size(), seqs[i].c_str(), false);
            table->addSeeds((int)i, aligntest::buf(seqs[i]), 1, 0, false, nullptr);
        }
        table->buildTree();
        ovlp.reset(new Overlapper(table.get()));
        ovlp->subjectCache = &store;
        ovlp->useSeqBasesFlag = true;
    }
};

}  // namespace overlaptest
