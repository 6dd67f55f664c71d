#include "conversion/property_catalogue.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace qvx {
namespace {

TEST(PropertyCatalogue, NamesAreUniqueAndFollowTheNamingRule) {
    const auto& catalogue = propertyCatalogue();
    std::set<std::string_view> names;
    for (std::size_t p = 0; p < kPropertyCount; ++p) {
        const std::string_view name = catalogue[p].name;
        EXPECT_TRUE(names.insert(name).second) << name;
        const std::string_view checked = p == 11 ? name.substr(0, name.size() - 1) : name;
        for (const char c : checked) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << name;
    }
    EXPECT_EQ(catalogue[11].name, "osc_type1 ");
    EXPECT_EQ(catalogue[21].name, "osc_type2");
}

TEST(PropertyCatalogue, ExactlyTheListedPositionsAreBoolean) {
    std::set<std::size_t> booleans = {9, 10, 19, 20, 31, 32, 51, 64, 68, 69, 71, 72, 89, 116, 122, 128, 226};
    for (std::size_t p = 130; p <= 177; ++p) booleans.insert(p);
    for (std::size_t p = 607; p <= 638; ++p) booleans.insert(p);
    ASSERT_EQ(booleans.size(), 97u);
    for (std::size_t p = 0; p < kPropertyCount; ++p)
        EXPECT_EQ(propertyCatalogue()[p].kind == PropertyKind::Boolean, booleans.count(p) == 1) << p;
}

TEST(PropertyCatalogue, LandmarksSitAtTheirPositions) {
    const std::pair<std::size_t, const char*> landmarks[] = {
        {0, "volume"},
        {75, "filter2_q"},
        {129, "seq_tied_mode"},
        {130, "seq1_on_01"},
        {145, "seq1_on_16"},
        {146, "seq1_tied_01"},
        {194, "seq1_tune_01"},
        {225, "seq1_free_16"},
        {226, "seq_latch"},
        {227, "seq1_osc1_01"},
        {258, "seq1_osc2_16"},
        {259, "fx1_none_1"},
        {266, "fx1_none_8"},
        {267, "fx1_none_mix"},
        {268, "fx1_monodelay_mix"},
        {291, "fx1_autowah_mix"},
        {292, "fx1_monodelay_1"},
        {342, "fx1_phaser_1"},
        {385, "fx1_gater_1"},
        {432, "fx1_autowah_6"},
        {433, "fx2_none_1"},
        {456, "fx2_autopan_mix"},
        {606, "fx2_autowah_6"},
        {607, "gate_l_01"},
        {622, "gate_l_16"},
        {623, "gate_r_01"},
        {638, "gate_r_16"},
        {639, "release_shape"},
        {640, "tuning"},
        {641, "filter_path"},
    };
    for (const auto& [position, name] : landmarks) EXPECT_EQ(propertyCatalogue()[position].name, name) << position;
}

TEST(PropertySet, StartsFreshWithZeroValuesAndTextsZero) {
    PropertySet set;
    set.values[5] = 3.0f;
    set.setText(9, "true");
    set.reset();
    for (std::size_t p = 0; p < kPropertyCount; ++p) {
        EXPECT_EQ(set.values[p], 0.0f);
        EXPECT_EQ(set.text(p), "0");
    }
    set.setText(1, std::string(400, 'x'));
    EXPECT_EQ(set.text(1).size(), kTextSize - 1);
    set.setText(1, "false");  // a shorter text over a longer one
    EXPECT_EQ(set.text(1), "false");
    set.reset();  // and each later reset as well
    EXPECT_EQ(set.text(1), "0");
}

}  // namespace
}  // namespace qvx
