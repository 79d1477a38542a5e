// The demo data hold together: every code a demo row names exists in the
// code list the catalogue's references tie that column to, also where the
// column has no reference of its own (an article's unit, which each line
// typed or imported of it takes, and a reference refuses there). A code
// that does not exist is refused naming it, and in an import naming the
// sheet's row.
#include "core/DbErrorTexts.h"
#include "documents/DocFixture.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// For every code list the catalogue references by a column of its own name
// (`um` references um(um), `articol` articol(articol) ...), every other
// table's column of that name without a reference of its own: its values
// that the code list lacks, as "table.column=value (rows)", one per value.
// The supplier catalogue's `articol` is the supplier's name of the goods, not
// one of our articles (new articles are taken from it).
const char* kCodesMissing = R"(
do $$
declare
  r record;
begin
  create temp table if not exists demo_coduri_lipsa (t text, c text, val text, n bigint);
  truncate demo_coduri_lipsa;
  for r in
    with ref as (
      select distinct a.attname::text as col, t.relname::text as reftab
        from pg_constraint k
        join pg_class t on t.oid = k.confrelid
        join pg_attribute a on a.attrelid = k.conrelid and a.attnum = k.conkey[1]
        join pg_attribute ra on ra.attrelid = k.confrelid and ra.attnum = k.confkey[1]
       where k.contype = 'f' and cardinality(k.conkey) = 1 and k.connamespace = 'public'::regnamespace
         and a.attname = t.relname and ra.attname = t.relname
    )
    select cl.relname::text as tab, a.attname::text as col, ref.reftab
      from pg_attribute a
      join pg_class cl on cl.oid = a.attrelid and cl.relkind = 'r' and cl.relnamespace = 'public'::regnamespace
      join ref on ref.col = a.attname and ref.reftab <> cl.relname::text
     where a.attnum > 0 and not a.attisdropped
       and not exists (select from pg_constraint k where k.contype = 'f' and k.conrelid = cl.oid
                                                     and a.attnum = any (k.conkey))
       and (cl.relname, a.attname) <> ('catalog_pret_furn', 'articol')
     order by 1, 2
  loop
    execute format('insert into demo_coduri_lipsa select %L, %L, x.%I::text, count(*) from %I x '
                   'where nullif(x.%I::text, '''') is not null '
                   '  and not exists (select from %I y where y.%I::text = x.%I::text) group by x.%I',
                   r.tab, r.col, r.col, r.tab, r.col, r.reftab, r.reftab, r.col, r.col);
  end loop;
end $$;
)";
const char* kCodesMissingList = "select coalesce(string_agg(format('%s.%s=%s (%s)', t, c, val, n), ', ' "
                                "order by t, c, val), '') from demo_coduri_lipsa";

class DemoCoduriTest : public DocDbTest {
protected:
    QString codesMissing() {
        db().execScript(QString::fromLatin1(kCodesMissing));
        return db().scalar(QString::fromLatin1(kCodesMissingList)).asString();
    }
    // The refusal's operator text (as the error dialog shows it), or empty.
    QString refusal(const QString& sql) {
        try {
            db().execScript(sql);
            return {};
        } catch (const DbError& e) {
            return DbErrorTexts::instance().textFor(e);
        }
    }
};

// The demo database as loaded: no demo row names a code its code list lacks;
// an article planted with a unit the units table lacks is found.
TEST_F(DemoCoduriTest, EveryCodeOfTheDemoRowsExists) {
    EXPECT_EQ(codesMissing(), "");
    // the 40 transport articles and their unit
    EXPECT_EQ(count("select count(*) from articol a join um u on u.um = a.um where a.articol like 'Transport %'"), 40);
    db().execCommand("insert into articol (articol, um, proc_tva) values ('Articol fara unitate', 'XKM', 21)");
    EXPECT_EQ(codesMissing(), "articol.um=XKM (1)");
    db().execCommand("delete from articol where articol = 'Articol fara unitate'");
}

// A line of a demo transport article passes, typed into a note and imported
// from a sheet. An article whose unit does not exist: its typed line is
// refused naming the code; imported among other rows, the refusal names the
// row as the sheet numbers it (the header is row 1), and nothing is written.
TEST_F(DemoCoduriTest, ALineOfAnArticleIsRefusedNamingTheCodeItLacksAndTheRow) {
    const QString transport =
        db().scalar("select min(articol) from articol where articol like 'Transport %' and not discontinued").asString();
    ASSERT_FALSE(transport.isEmpty());
    db().execCommand("insert into articol (articol, um, proc_tva) values ('Articol fara unitate', 'XKM', 21)");
    const QString nr = insertDoc("2026-11-10", "AVZ_C", "DK1");
    const auto typed = [&](const QString& articol) {
        return QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                              "select '2026-11-10', 'AVZ_C', 'DK1', coalesce((select max(scv) from doc_poz where "
                              "tip_doc = 'AVZ_C' and nr_doc = 'DK1'), 0) + 1, articol, um, 12, 3.2, proc_tva "
                              "from articol where articol = '%1'")
            .arg(QString(articol).replace('\'', "''"));
    };
    EXPECT_EQ(refusal(typed(transport)), "");
    EXPECT_EQ(refusal(typed("Articol fara unitate")),
              "Codul nu exista in tabela de referinta sau este folosit in alta tabela! Codul XKM (um) lipseste din "
              "um.");
    // an import of three rows, the third of the article without a unit
    const auto import = [&](const QStringList& articole) {
        QString sql = "drop table if exists pg_temp.temp_importdocpoz; create temp table temp_importdocpoz "
                      "(articol text, cant text);";
        for (const QString& a : articole)
            sql += QStringLiteral("insert into temp_importdocpoz values ('%1', '2');").arg(QString(a).replace('\'', "''"));
        sql += "select o_import_doc_poz('QIR', '2026-11-10', 'AVZ_C', 'DK1');";
        return refusal(sql);
    };
    const long long before = count("select count(*) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'DK1'");
    EXPECT_EQ(import({transport, transport, "Articol fara unitate"}),
              "Codul nu exista in tabela de referinta: unitatea de masura XKM a articolului Articol fara unitate, pe "
              "randul 4!");
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'DK1'"), before);
    // the twin: the transport article's rows pass
    EXPECT_EQ(import({transport, transport}), "");
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'DK1'"), before + 2);
    EXPECT_EQ(nr, "DK1");
    db().execCommand("delete from doc where tip_doc = 'AVZ_C' and nr_doc = 'DK1'");
    db().execCommand("delete from articol where articol = 'Articol fara unitate'");
}

// The demo database as loaded, without the documents tests' own articles.
class DemoArticlesTest : public LedgerDbTest {
protected:
    long long count(const QString& sql) { return db().scalar(sql).asInt64(); }
};

// Every demo article is sold to a revenue account: its own, else its
// accounting group's sales account, read from the raw tables (an invoice of
// it credits that account, never "Lipsa cont de venit"). An article planted
// with neither is found; given a group that sells, it passes.
TEST_F(DemoArticlesTest, EveryDemoArticleHasARevenueAccountOfItsOwnOrOfItsGroup) {
    const QString withoutRevenue =
        "select coalesce(string_agg(a.articol, ', ' order by a.articol), '') from articol a "
        "left join gr_art_contare g on g.gr_art_contare = a.gr_art_contare "
        "where nullif(btrim(a.conts_venit), '') is null and nullif(btrim(g.conts_vanz), '') is null";
    ASSERT_GT(count("select count(*) from articol"), 300);
    EXPECT_EQ(db().scalar(withoutRevenue).asString(), "");
    // the demo's products and semi-finished products by their groups, the copper pipe by its own account
    EXPECT_EQ(db().scalar("select string_agg(a.articol || ' ' || coalesce(a.conts_venit, g.conts_vanz), ', ' "
                          "order by a.articol) from articol a left join gr_art_contare g on g.gr_art_contare = "
                          "a.gr_art_contare where a.articol in ('Frigider FR-200', 'Agregat frigorific AF-1', "
                          "'Circuit racire CR-1', 'Kit service SK-1', 'Modul control MC-1', 'Placa electronica PE-1', "
                          "'Teava cupru 1/4')")
                  .asString(),
              "Agregat frigorific AF-1 702, Circuit racire CR-1 702, Frigider FR-200 701, Kit service SK-1 701, "
              "Modul control MC-1 702, Placa electronica PE-1 702, Teava cupru 1/4 707");
    // each account the articles and groups credit is in the demo's chart
    EXPECT_EQ(db().scalar("select coalesce(string_agg(distinct x.conts, ', '), '') from (select a.conts_venit as conts "
                          "from articol a union select g.conts_vanz from gr_art_contare g join articol a on "
                          "a.gr_art_contare = g.gr_art_contare and a.conts_venit is null) x where x.conts is not "
                          "null and not exists (select from conta c where c.conts = x.conts)")
                  .asString(),
              "");
    db().execCommand("insert into articol (articol, um, proc_tva) values ('Articol fara venit', 'BUC', 21)");
    EXPECT_EQ(db().scalar(withoutRevenue).asString(), "Articol fara venit");
    db().execCommand("update articol set gr_art_contare = 'Marfuri' where articol = 'Articol fara venit'");
    EXPECT_EQ(db().scalar(withoutRevenue).asString(), "");
    db().execCommand("delete from articol where articol = 'Articol fara venit'");
}

} // namespace
