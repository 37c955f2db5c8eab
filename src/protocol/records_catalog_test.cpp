/*
 * Fixes the exact JSON text of the catalogue records. Most cases go through the helpers in
 * record_expect.h, which parse a text, decode it into a record and encode that again. Because
 * whole strings are compared, the order of keys, the fields left out and the escaping are all part
 * of what is checked. Further tests cover refused values, numbers that went through a double, and
 * the encoded form of request parameters.
 */
#include "protocol/records_catalog.h"

#include <gtest/gtest.h>

#include "protocol/record_expect.h"

namespace ozmira::protocol {
namespace {

using base::json::encode;
using testing::decoded;
using testing::expectRefused;
using testing::expectRoundTrips;
using testing::reencode;

constexpr std::string_view kFullModel =
    R"({"id":18446744073709551615,"channel_id":2,"channel_name":"Main","provider":"openai","protocol":"openai_responses",)"
    R"("model_id":"gpt","upstream_model_id":"gpt-up","model_key":"main/gpt","display_name":"GPT \u0026 co",)"
    R"("supports_tools":true,"supports_vision":true,"supports_streaming":true,"enabled":true,"selected":true})";
// The shortest text a Model can encode to: only the fields that are written when zero or false.
constexpr std::string_view kPlainModel =
    R"({"id":0,"supports_tools":false,"supports_vision":false,"supports_streaming":false,"enabled":false,)"
    R"("selected":false})";

TEST(CatalogRecords, RoundTripExactly) {
  // Each record appears once full and once plain, except that the larger ones embed the two model
  // texts above. The explicit std::string conversions are needed because a string_view cannot be
  // joined to a literal with +.
  expectRoundTrips({
      {"full model", std::string(kFullModel), reencode<Model>},
      {"plain model", std::string(kPlainModel), reencode<Model>},
      {"full purpose",
       R"({"purpose":"tool_multimodal","label":"Multimodal","description":"d","requires_vision":true,)"
       R"("current_model_id":7,"current_model":)" +
           std::string(kFullModel) + "}",
       reencode<ModelPurpose>},
      {"plain purpose", R"({"purpose":"","label":"","description":""})", reencode<ModelPurpose>},
      {"selection", R"({"purpose":"default","model":)" + std::string(kFullModel) + "}", reencode<ModelSelection>},
      {"plain selection", R"({"purpose":"","model":)" + std::string(kPlainModel) + "}", reencode<ModelSelection>},
      {"model list",
       R"({"models":[)" + std::string(kPlainModel) + R"(],"model_purposes":[{"purpose":"p","label":"l","description":""}],)"
       R"("current_model":)" + std::string(kFullModel) + "}",
       reencode<ModelListResult>},
      {"plain model list", R"({"models":[],"model_purposes":[],"current_model":null})", reencode<ModelListResult>},
      {"full provider",
       R"({"id":3,"name":"Main","provider":"openai","type":"api","protocol":"anthropic","api_base":"https://x/v1",)"
       R"("credential_configured":true,"model_count":-1,"enabled":true,"auto_health_enabled":true,"health_state":"ok"})",
       reencode<Provider>},
      {"plain provider",
       R"({"id":0,"name":"","type":"","protocol":"","api_base":"","credential_configured":false,"model_count":0,)"
       R"("enabled":false,"auto_health_enabled":false})",
       reencode<Provider>},
  });
  // These are not round trips: an empty object comes back with the defaults filled in, so lists
  // turn into [] and the nested model is written in full.
  EXPECT_EQ(reencode<ModelListResult>("{}"), R"({"models":[],"model_purposes":[],"current_model":null})");
  EXPECT_EQ(reencode<ModelSelection>("{}"), R"({"purpose":"","model":)" + std::string(kPlainModel) + "}");
}

TEST(CatalogRecords, OptionalModelTellsAbsentFromEmpty) {
  EXPECT_FALSE(decoded<ModelPurpose>(R"({"purpose":"p"})").CurrentModel);
  EXPECT_FALSE(decoded<ModelPurpose>(R"({"purpose":"p","current_model":null})").CurrentModel);
  // An empty object counts as a model that is present, with each field at its default.
  auto withModel = decoded<ModelPurpose>(R"({"purpose":"p","current_model":{}})");
  ASSERT_TRUE(withModel.CurrentModel);
  EXPECT_EQ(withModel.CurrentModel->ID, 0u);
  EXPECT_FALSE(decoded<ModelListResult>(R"({"models":[]})").CurrentModel);
}

TEST(CatalogRecords, UnsignedFieldsRefuseNegativeAndFractionalNumbers) {
  // Starts from non-default values, so a failed decode that cleared or overwrote a field would
  // show up in the comparison made by expectRefused.
  Model model = decoded<Model>(R"({"id":5,"model_id":"kept"})");
  expectRefused(model, R"({"id":-1})", "field id: expected unsigned integer, got -1");
  expectRefused(model, R"({"channel_id":-3})", "field channel_id: expected unsigned integer, got -3");
  expectRefused(model, R"({"id":1.5})", "field id: expected unsigned integer, got 1.5");
  expectRefused(model, R"({"id":"5"})", "field id: expected number, got string");
  // The number 1 is not accepted as true.
  expectRefused(model, R"({"enabled":1})", "field enabled: expected bool, got number");

  ModelPurpose purpose = decoded<ModelPurpose>(R"({"purpose":"kept"})");
  expectRefused(purpose, R"({"current_model_id":-7})", "field current_model_id: expected unsigned integer, got -7");
  // For a nested record the message gives the path to the bad field, joined with a dot.
  expectRefused(purpose, R"({"current_model":{"id":-1}})", "field current_model.id: expected unsigned integer, got -1");
  expectRefused(purpose, R"({"requires_vision":"no"})", "field requires_vision: expected bool, got string");

  Provider provider = decoded<Provider>(R"({"id":2,"name":"kept"})");
  expectRefused(provider, R"({"id":-2})", "field id: expected unsigned integer, got -2");
  expectRefused(provider, R"({"model_count":"3"})", "field model_count: expected number, got string");

  ModelSelection selection = decoded<ModelSelection>(R"({"purpose":"kept"})");
  expectRefused(selection, R"({"model":[]})", "field model: expected object, got array");

  ModelListResult list = decoded<ModelListResult>(R"({"models":[{"id":1}]})");
  // The first element is valid and only the second fails. The target must still hold its single
  // model with ID 1, so a half-decoded list may not leak out. The path counts from zero, hence
  // models[1].
  expectRefused(list, R"({"models":[{"id":2},{"id":-2}]})", "field models[1].id: expected unsigned integer, got -2");
}

// IDs must survive when the parsed numbers have been turned into doubles.
TEST(CatalogRecords, IdsThroughDouble) {
  // 9007199254740992 is 2^53, the end of the range in which a double holds every integer exactly,
  // and 3.0 has to arrive as the integer 3.
  auto value = base::json::parse(R"({"id":3.0,"channel_id":9007199254740992})");
  ASSERT_TRUE(value);
  // Changes the parsed value in place, so it has to run before the decode.
  base::json::numbersThroughDouble(*value);
  auto model = base::json::decode<Model>(*value);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->ID, 3u);
  EXPECT_EQ(model->ChannelID, 9007199254740992u);

  // 1e21 is a whole number but lies above the 64-bit maximum of about 1.8e19, so decoding has to
  // fail and not wrap around.
  auto huge = base::json::parse(R"({"id":1e21})");
  ASSERT_TRUE(huge);
  EXPECT_FALSE(base::json::decode<Model>(*huge));
}

// Checks parameters in the encoding direction only, once with defaults and once filled.
TEST(CatalogRecords, ParameterGoldens) {
  EXPECT_EQ(encode(SelectModelParams{}), R"({"purpose":"","model_id":0})");
  EXPECT_EQ(encode(SelectModelParams{"brain_thinking", 12}), R"({"purpose":"brain_thinking","model_id":12})");

  ProviderInput input;
  // The empty api_key is present and the empty display_name is not.
  EXPECT_EQ(encode(input),
            R"({"name":"","type":"","api_base":"","api_key":"","model_id":"","supports_tools":false,)"
            R"("supports_vision":false})");
  input = {"Main", "openai", "https://api.example/v1?a=1&b=2", "sk-<1>", "gpt", "GPT", true, true};
  EXPECT_EQ(encode(input),
            R"({"name":"Main","type":"openai","api_base":"https://api.example/v1?a=1\u0026b=2",)"
            R"("api_key":"sk-\u003c1\u003e","model_id":"gpt","display_name":"GPT","supports_tools":true,)"
            R"("supports_vision":true})");

  ProviderUpdateParams update;
  // Here api_key is gone while the other empty texts remain, which is how an update leaves the
  // stored key alone.
  EXPECT_EQ(encode(update), R"({"id":0,"name":"","type":"","api_base":"","enabled":false})");
  update = {3, "Main", "openai", "https://x", "new-key", true};
  EXPECT_EQ(encode(update),
            R"({"id":3,"name":"Main","type":"openai","api_base":"https://x","api_key":"new-key","enabled":true})");

  EXPECT_EQ(encode(ProviderSyncParams{}), R"({"provider_id":0})");
  // The largest ID is written digit for digit, without rounding or a sign.
  EXPECT_EQ(encode(ProviderSyncParams{18446744073709551615u}), R"({"provider_id":18446744073709551615})");
}

}  // namespace
}  // namespace ozmira::protocol
