#pragma once
// The article card's row as the windows beside the card edit it ("Alte
// informatii"): what they change, the card shows, and the card's commit or
// rollback decides. They reach the row through this contract of the card,
// never through the card's dataset by name.

namespace qir {

class Dataset;

class ArticleCardRow {
public:
    virtual ~ArticleCardRow() = default;
    virtual Dataset& cardRow() = 0;
};

// The card (created when needed).
ArticleCardRow& articleCardRow();

} // namespace qir
