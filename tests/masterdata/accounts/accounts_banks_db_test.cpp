// The database side of warehouses, accounts, work points, banks and
// operators: the IBAN check, refused hierarchy cycles, references that
// documents hold, and the stored secrets.
#include "support/SessionWait.h"
#include "support/TestDb.h"
#include <QSet>

using namespace qir;

namespace {

// Every check in these tests goes through SQL on db(). The two helpers turn a database answer into
// a plain value, a bool or an error code, so that a whole table of cases can be compared with
// EXPECT_EQ in one loop.
class MasterDb : public qir::test::DbTest {
protected:
    bool iban(const QString& text) {
        // A null QString is bound as SQL null and an empty one as an empty text, so both inputs
        // can be tested apart. Binding also lets a case hold spaces or a dash without touching the
        // statement.
        return db().scalar("select o_verif_iban(:p)", {{"p", text.isNull() ? Value() : Value(text)}}).asBool();
    }
    // The SQLSTATE of a statement that must fail (empty when it succeeded).
    QString refusal(const QString& sql) {
        // Only DbError is turned into a code; another exception leaves the helper and fails the
        // test. A statement that succeeds keeps its effect, so later statements in the same test
        // run on the changed rows.
        try {
            db().execScript(sql);
        } catch (const DbError& e) {
            return e.sqlState();
        }
        return {};
    }
};

// ---------------------------------------------------------------- IBAN

struct IbanCase {
    // Passed to iban() as a QString built from the literal, so the case "" arrives as empty and
    // not as null. Null cannot be written in this table and is checked separately after the loop.
    const char* iban;
    bool valid;
    const char* why;
};

TEST_F(MasterDb, IbanCheckFollowsTheRegistryAndMod97) {
    // MOD 97-10 moves the first four characters to the end, reads letters as 10 to 35 and wants a
    // remainder of 1. NO9386011117947 becomes 86011117947 2324 93, and 86011117947232493 mod 97 is
    // 1. The refused rows each start from a valid number and break one thing: a digit, the length,
    // the country or the character set.
    const IbanCase cases[] = {
        {"RO49AAAA1B31007593840000", true, "Romania"},
        {"RO89BTRL01301202A12345XX", true, "Romania, letters in the account"},
        {"RO09BRDE080SV12345678000", true, "Romania, check digits below 10"},
        {"ro49 aaaa 1b31 0075 9384 0000", true, "lower case and spaces"},
        {"GB82WEST12345698765432", true, "United Kingdom"},
        {"DE89370400440532013000", true, "Germany"},
        {"FR1420041010050500013M02606", true, "France"},
        {"NL91ABNA0417164300", true, "Netherlands"},
        {"BE68539007547034", true, "Belgium, 16"},
        {"NO9386011117947", true, "Norway, the shortest (15)"},
        {"MT84MALT011000012345MTLCAST001S", true, "Malta, 31"},
        {"BG80BNBG96611020345678", true, "Bulgaria"},
        {"HU42117730161111101800000000", true, "Hungary"},
        {"RO49AAAA1B31007593840001", false, "one digit changed"},
        {"RO94AAAA1B31007593840000", false, "check digits swapped"},
        {"RO49AAAA1B3100759384000", false, "one character short for Romania"},
        {"RO49AAAA1B310075938400000", false, "one character too many"},
        {"DE8937040044053201300", false, "Germany, short"},
        {"XX49AAAA1B31007593840000", false, "no such country"},
        {"RO49AAAA1B31-07593840000", false, "a dash"},
        {"4949AAAA1B31007593840000", false, "no country letters"},
        {"RO01AAAA1B31007593840000", false, "check digits 01 are never issued"},
        {"", false, "empty"},
    };
    for (const IbanCase& c : cases) EXPECT_EQ(iban(c.iban), c.valid) << c.iban << ": " << c.why;
    EXPECT_FALSE(iban(QString())) << "null";
    // Every account of the demo data is valid.
    EXPECT_EQ(db().scalar("select count(*) from eu_banca where not o_verif_iban(cont_banca)").asInt(), 0);
}

// The example IBAN of every country of the IBAN registry, as the registry
// publishes it (each with the country's length and a correct MOD 97-10
// check, checked outside this system).
TEST_F(MasterDb, EveryRegistryCountrysPublishedExampleIsValid) {
    const char* const examples[] = {
        "AD1200012030200359100100",
        "AE070331234567890123456",
        "AL47212110090000000235698741",
        "AT611904300234573201",
        "AZ21NABZ00000000137010001944",
        "BA391290079401028494",
        "BE68539007547034",
        "BG80BNBG96611020345678",
        "BH67BMAG00001299123456",
        "BI4210000100010000332045181",
        "BR1800360305000010009795493C1",
        "BY13NBRB3600900000002Z00AB00",
        "CH9300762011623852957",
        "CR05015202001026284066",
        "CY17002001280000001200527600",
        "CZ6508000000192000145399",
        "DE89370400440532013000",
        "DJ2100010000000154000100186",
        "DK5000400440116243",
        "DO28BAGR00000001212453611324",
        "EE382200221020145685",
        "EG380019000500000000263180002",
        "ES9121000418450200051332",
        "FI2112345600000785",
        "FK88SC123456789012",
        "FO6264600001631634",
        "FR1420041010050500013M02606",
        "GB29NWBK60161331926819",
        "GE29NB0000000101904917",
        "GI75NWBK000000007099453",
        "GL8964710001000206",
        "GR1601101250000000012300695",
        "GT82TRAJ01020000001210029690",
        "HN88CABF00000000000250005469",
        "HR1210010051863000160",
        "HU42117730161111101800000000",
        "IE29AIBK93115212345678",
        "IL620108000000099999999",
        "IQ98NBIQ850123456789012",
        "IS140159260076545510730339",
        "IT60X0542811101000000123456",
        "JO94CBJO0010000000000131000302",
        "KW81CBKU0000000000001234560101",
        "KZ86125KZT5004100100",
        "LB62099900000001001901229114",
        "LC55HEMM000100010012001200023015",
        "LI21088100002324013AA",
        "LT121000011101001000",
        "LU280019400644750000",
        "LV80BANK0000435195001",
        "LY83002048000020100120361",
        "MC5811222000010123456789030",
        "MD24AG000225100013104168",
        "ME25505000012345678951",
        "MK07250120000058984",
        "MN121234123456789123",
        "MR1300020001010000123456753",
        "MT84MALT011000012345MTLCAST001S",
        "MU17BOMM0101101030300200000MUR",
        "NI45BAPR00000013000003558124",
        "NL91ABNA0417164300",
        "NO9386011117947",
        "OM810180000001299123456",
        "PK36SCBL0000001123456702",
        "PL61109010140000071219812874",
        "PS92PALS000000000400123456702",
        "PT50000201231234567890154",
        "QA58DOHB00001234567890ABCDEFG",
        "RO49AAAA1B31007593840000",
        "RS35260005601001611379",
        "RU0304452522540817810538091310419",
        "SA0380000000608010167519",
        "SC18SSCB11010000000000001497USD",
        "SD2129010501234001",
        "SE4550000000058398257466",
        "SI56263300012039086",
        "SK3112000000198742637541",
        "SM86U0322509800000000270100",
        "SO211000001001000100141",
        "ST23000100010051845310146",
        "SV62CENR00000000000000700025",
        "TL380080012345678910157",
        "TN5910006035183598478831",
        "TR330006100519786457841326",
        "UA213223130000026007233566001",
        "VA59001123000012345678",
        "VG96VPVG0000012345678901",
        "XK051212012345678906",
        "YE15CBYE0001018861234567891234",
    };
    // The set drops repeated prefixes, so its size counts distinct countries and not array
    // entries. If one country were listed twice in place of another, every number could still pass
    // the check but the size would fall to 88.
    QSet<QString> countries;
    for (const char* e : examples) {
        const QString code = QString::fromLatin1(e);
        countries << code.left(2);
        EXPECT_TRUE(iban(code)) << e;
    }
    EXPECT_EQ(countries.size(), 89) << "every country of the registry, Honduras among them";
    EXPECT_TRUE(countries.contains("HN"));
}

// ---------------------------------------------------------------- trees

struct TreeCase {
    // Table and column names are spliced into the SQL text, because identifiers cannot be bound as
    // parameters. They come from the literals in the test, as do the row keys.
    const char* table;
    const char* key;
    const char* sup;
    // This row must start without a parent: after the two refused updates the test expects its
    // parent column to be null still.
    const char* a; // an existing row
    const char* b; // a row under a (directly or through a chain)
};

TEST_F(MasterDb, AParentThatIsTheRowItselfOrItsDescendantIsRefused) {
    // Each new row hangs under a row that is itself below the case's top row, for example M2 under
    // MAG1 under MAG. The refusal therefore has to come from walking up the chain; looking at the
    // direct parent alone would miss it.
    db().execScript(R"(
        insert into magazie (magazie, den_magazie, magazie_sup) values ('M2', 'sub MAG1', 'MAG1');
        insert into loc (loc, loc_sup) values ('ATELIER ITP', 'ATELIER REPARATII');
        insert into gr_chelt_ven_postc (gr_chelt_ven_postc, gr_chelt_ven_postc_sup) values ('CIMENT', 'MATERIALE');)");
    const TreeCase cases[] = {
        {"magazie", "magazie", "magazie_sup", "MAG", "M2"},
        {"loc", "loc", "loc_sup", "ATELIER", "ATELIER ITP"},
        {"gr_chelt_ven_postc", "gr_chelt_ven_postc", "gr_chelt_ven_postc_sup", "CHELTUIELI", "CIMENT"},
    };
    for (const TreeCase& c : cases) {
        // The first arg() fills %1 to %3 and leaves %4, the new parent, and %5, the row to change,
        // for the calls below. With c.b and c.a the first case reads: update magazie set
        // magazie_sup = 'M2' where magazie = 'MAG'.
        const QString upd = QString("update %1 set %2 = '%4' where %3 = '%5'").arg(c.table, c.sup, c.key);
        EXPECT_EQ(refusal(upd.arg(c.a, c.a)), "QR001") << c.table << ": its own parent";
        EXPECT_EQ(refusal(upd.arg(c.b, c.a)), "QR001") << c.table << ": under its own descendant";
        // Checked before the allowed move, while only refused statements have run. The null parent
        // shows that a refusal leaves nothing behind.
        EXPECT_TRUE(
            db().scalar(QString("select %1 is null from %2 where %3 = '%4'").arg(c.sup, c.table, c.key, c.a)).asBool())
            << c.table << ": unchanged";
        // moving a leaf under another branch is fine
        EXPECT_EQ(refusal(upd.arg(c.a, c.b)), "") << c.table;
    }
    // an empty parent is no parent
    db().execScript("update magazie set magazie_sup = '' where magazie = 'MAG1'");
    // The empty text is read back as null, so a query that looks for top rows with "is null" finds
    // this one too.
    EXPECT_TRUE(db().scalar("select magazie_sup is null from magazie where magazie = 'MAG1'").asBool());
}

// Each session's check sees committed rows and its own changes, not the open change of the other.
// Without a common lock both updates would pass their own check and together commit the loop MP,
// PF, MP. Two connections play the sessions, and db() stands outside as the observer.
TEST_F(MasterDb, TwoSessionsCannotCloseACycleBetweenThem) {
    // PF under MP in one session, MP under PF in another at the same time:
    // the second waits for the first and is then refused.
    auto a = newConnection();
    auto b = newConnection();
    // Read before the thread starts, because afterwards connection b is busy with its blocked
    // update and cannot be asked for anything.
    const int bPid = test::backendPid(*b);
    QString second;
    {
        // The transaction keeps the first update open, and with it the lock that the second
        // session has to run into.
        Transaction t(*a);
        a->exec("update magazie set magazie_sup = 'MP' where magazie = 'PF'");
        // This update blocks until the first session commits, so it needs a thread of its own. On
        // the test's thread it would wait for a commit that could no longer be reached.
        test::SessionThread other([&] { b->exec("update magazie set magazie_sup = 'PF' where magazie = 'MP'"); });
        // the other session waits for the hierarchy's lock before the first commits
        EXPECT_TRUE(test::waitsForLock(db(), bPid, other.finished()));
        // The commit has to come before the join. Joining first would wait for a thread that is
        // itself waiting for this transaction.
        t.commit();
        other.join();
        // Read after the join, when the second statement has certainly ended and its SQLSTATE is
        // final.
        second = other.state();
    }
    EXPECT_EQ(second, "QR001");
    EXPECT_TRUE(db().scalar("select magazie_sup is null from magazie where magazie = 'MP'").asBool());
    EXPECT_EQ(db().scalar("select magazie_sup from magazie where magazie = 'PF'").asString(), "MP");
}

// ---------------------------------------------------------------- references

TEST_F(MasterDb, CodesThatOtherRowsUseCannotBeDeleted) {
    // a document table of the shape the documents will have
    db().execScript(R"(
        create table doc_proba (
          nr_doc varchar(15) primary key,
          magazie_sursa varchar(5) references magazie,
          eu_punct_lucru varchar(50) references eu_punct_lucru,
          conts varchar(7), conta varchar(25),
          foreign key (conts, conta) references conta);
        insert into doc_proba values ('1', 'SRV', 'ATELIER SERVICE', '371', '371.MAG');)");
    // The first three rows are held by the single row of doc_proba, the account through a
    // two-column key. The others are held by demo rows alone.
    const char* deletes[] = {
        "delete from magazie where magazie = 'SRV'",
        "delete from eu_punct_lucru where eu_punct_lucru = 'ATELIER SERVICE'",
        "delete from conta where conts = '371' and conta = '371.MAG'",
        // master rows used by other master rows
        "delete from jurnal where jurnal = 'Casa'",
        "delete from banca where banca = 'BCR'",
        "delete from eu_banca where banca = 'Banca Transilvania'",
        "delete from casa where casa = 'Casa Lei'",
        "delete from emitent where emitent = 'ION POPA'",
    };
    // 23503 is the foreign key violation. A reference declared to cascade or to set null would let
    // the delete succeed, and refusal() would then return an empty string.
    for (const char* d : deletes) EXPECT_EQ(refusal(d), "23503") << d;
    EXPECT_EQ(db().scalar("select count(*) from doc_proba").asInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from magazie where magazie = 'SRV'").asInt(), 1);
    // a duplicate code is refused by the key
    EXPECT_EQ(refusal("insert into magazie (magazie) values ('MP')"), "23505");
    // The key is the pair of synthetic and analytic code, so 371 with 371 is a duplicate although
    // 371 also occurs with 371.MAG. 23505 is the unique violation.
    EXPECT_EQ(refusal("insert into conta (conts, conta, den_conta) values ('371', '371', 'dublura')"), "23505");
    // an analytic account belongs to its synthetic one
    EXPECT_EQ(refusal("insert into conta (conts, conta, den_conta) values ('371', '401.X', 'gresit')"), "23514");
}

// ---------------------------------------------------------------- secrets

TEST_F(MasterDb, MailPasswordIsStoredEncryptedAndReadOnlyWithTheKey) {
    db().exec("select o_emitent_seteaza_parola_email('QIR', :p, :k)", {{"p", "Tr0mpeta!"}, {"k", "cheie-test"}});
    // Read as raw bytes from the table itself, past the reading function, so the next checks look
    // at what is really stored.
    const QByteArray stored = db().scalar("select em_outgoing_email_psw from emitent where emitent = 'QIR'").asBytes();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("Tr0mpeta")) << "a dump does not reveal it";
    EXPECT_EQ(db().scalar("select o_emitent_parola_email('QIR', :k)", {{"k", "cheie-test"}}).asString(), "Tr0mpeta!");
    // A wrong key has to raise an error. Returning null or unreadable text would let a caller
    // carry on with a false password.
    EXPECT_THROW(db().scalar("select o_emitent_parola_email('QIR', 'alta cheie')"), DbError);
    EXPECT_THROW(db().exec("select o_emitent_seteaza_parola_email('QIR', 'x', '')"), DbError) << "no key, no store";
    // An unknown person raises an error too. A plain update would match no row and look like
    // success.
    EXPECT_THROW(db().exec("select o_emitent_seteaza_parola_email('NIMENI', 'x', 'k')"), DbError);
    // An empty password clears the column, so "no password" is stored as null and not as an
    // encrypted empty text.
    db().exec("select o_emitent_seteaza_parola_email('QIR', '', 'cheie-test')");
    EXPECT_TRUE(db().scalar("select em_outgoing_email_psw is null from emitent where emitent = 'QIR'").asBool());
}

} // namespace
