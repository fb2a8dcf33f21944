// The hidden list of known viruses: one row per compiled name, the labels
// that count them, and filling again adds nothing.
#include "detect/known_virus_list.h"

#include <gtest/gtest.h>

#include <string>

#include "detect/checksum_tables.h"

namespace karvo {
namespace {

TEST(KnownVirusList, FillingTwiceKeepsOneRowPerSignature) {
  const std::string names[] = {"Aduhai", "Aksika.A", "Cyrax.A", "Cyrax.B"};
  const std::string signatures[] = {"3C1B1F35512F3933DA", "256AA54D73A03EDCB3",
                                    "16AD832895D1D947C", "16ad832895d1d947c"};
  KnownVirusList list;
  FillKnownVirusList(list, names, signatures, 4, 0);
  FillKnownVirusList(list, names, signatures, 4, 0);
  ASSERT_EQ(list.rows.size(), 3u) << "a signature listed in any case is not added again";
  EXPECT_EQ(list.rows[2].name, "Cyrax.A");
  EXPECT_EQ(list.rows[2].checksum, "16AD832895D1D947C");
  EXPECT_EQ(list.count_label, "Virus DB : 4");
  EXPECT_EQ(list.version_label, "Version : 4.0");
}

// Names whose signature is not known yet have an empty checksum: each is
// its own row, not a duplicate of the first such name.
TEST(KnownVirusList, NamesWithoutASignatureAreEachListedOnce) {
  const std::string names[] = {"Aduhai", "Aksika.A.Source", "Aksika.B", "Aksika.C"};
  const std::string signatures[] = {"3C1B1F35512F3933DA", "", ""};  // the last has none at all
  KnownVirusList list;
  FillKnownVirusList(list, names, signatures, 4, 0);
  FillKnownVirusList(list, names, signatures, 4, 0);
  ASSERT_EQ(list.rows.size(), 4u);
  EXPECT_EQ(list.rows[1].name, "Aksika.A.Source");
  EXPECT_EQ(list.rows[3].name, "Aksika.C");
  EXPECT_EQ(list.rows[3].checksum, "");
}

// The program's own tables: the list holds as many rows as "Virus DB : "
// says, also after a second fill (every start of a system scan fills it).
TEST(KnownVirusList, TheCompiledTablesGiveOneRowPerName) {
  LoadChecksumTables();
  const ChecksumTables& tables = LoadedChecksumTables();
  KnownVirusList list;
  FillKnownVirusList(list, tables.virus_names, tables.sample_signatures, 4, 0);
  FillKnownVirusList(list, tables.virus_names, tables.sample_signatures, 4, 0);
  EXPECT_EQ(list.count_label, "Virus DB : 139");
  EXPECT_EQ(list.rows.size(), 139u);
}

}  // namespace
}  // namespace karvo
