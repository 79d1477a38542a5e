#pragma once
// The article card as the windows beside it use it ("Alte informatii"): they
// read and save the article themselves by its key, the card's own edit saved
// first (through the card, with its checks and texts), and the card reads
// its row again after. They reach the card through this contract, never
// through its dataset.

namespace qir {

class ArticleCardRow {
public:
    virtual ~ArticleCardRow() = default;
    // Saves the card's row (its checks) when it is being edited.
    virtual void saveCardRow() = 0;
    // Reads the row again after a window beside the card saved it (nothing
    // while the card edits it).
    virtual void refreshCardRow() = 0;
};

// The card when it exists (else null).
ArticleCardRow* openArticleCardRow();

} // namespace qir
