#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/context.h"
#include "base/error.h"
#include "base/record.h"
#include "base/time.h"
#include "base/time_json.h"

// The update registry's channel catalogue: the latest published version of
// each component of a release channel, and where its files lie.
namespace ozmira::client {

struct ChannelAsset {
  std::string URL;
  std::string SHA256;  // as the registry publishes it; only reported
  int64_t Size = 0;    // bytes
};

struct ChannelComponent {
  std::string Name;
  std::string Version;
  std::map<std::string, ChannelAsset> Assets;  // by platform key ("linux-amd64", "any-any")
  std::optional<std::string> ManifestURL;
};

struct ChannelLatest {
  std::string Channel;
  base::Time GeneratedAt;
  std::map<std::string, ChannelComponent> Components;  // by component key
  // An absolute URL, a path on the registry beginning with "/", or empty.
  std::string InstallScriptURL;
};

inline constexpr auto jsonFields(std::type_identity<ChannelAsset>) {
  using base::json::field;
  return std::tuple{field("url", &ChannelAsset::URL), field("sha256", &ChannelAsset::SHA256),
                    field("size", &ChannelAsset::Size)};
}

inline constexpr auto jsonFields(std::type_identity<ChannelComponent>) {
  using base::json::field;
  return std::tuple{field("name", &ChannelComponent::Name), field("version", &ChannelComponent::Version),
                    field("assets", &ChannelComponent::Assets),
                    field("manifest_url", &ChannelComponent::ManifestURL, base::json::Empty::LeftOut)};
}

inline constexpr auto jsonFields(std::type_identity<ChannelLatest>) {
  using base::json::field;
  return std::tuple{field("channel", &ChannelLatest::Channel), field("generated_at", &ChannelLatest::GeneratedAt),
                    field("components", &ChannelLatest::Components),
                    field("install_script_url", &ChannelLatest::InstallScriptURL)};
}

// GET <registry>/v1/channels/<channel>/latest with a 20 s limit of its own
// besides ctx. A blank channel means "stable". The body is read up to 4 MiB;
// only a 200 answer is decoded, any other fails with
// "channel latest <url>: HTTP <status>: <body>". A request that cannot be
// built fails with its own error; one that gets no answer with that error
// after "fetch channel latest: ".
base::Result<ChannelLatest> FetchChannelLatest(const base::Context& ctx, std::string_view registry,
                                               std::string_view channel);

}  // namespace ozmira::client

namespace ozmira::base::json {

// A JSON object read into a map of records by key. The catalogue is only
// ever read, so these maps have no written form.
template <typename T>
struct RecordMapCodec {
  static Result<> decode(const Value& v, std::map<std::string, T>& out) {
    if (!v.is_object()) return fail(detail::typeMismatch("object", v));
    std::map<std::string, T> decoded;
    for (const auto& [key, element] : v.items()) {
      T record{};
      if (!element.is_null()) {
        if (auto r = Codec<T>::decode(element, record); !r) return fail(detail::atPath(r.error(), key));
      }
      decoded.emplace(key, std::move(record));
    }
    out = std::move(decoded);
    return {};
  }
  static void reset(std::map<std::string, T>& v) { v.clear(); }
};

template <>
struct Codec<std::map<std::string, client::ChannelAsset>> : RecordMapCodec<client::ChannelAsset> {};
template <>
struct Codec<std::map<std::string, client::ChannelComponent>> : RecordMapCodec<client::ChannelComponent> {};

}  // namespace ozmira::base::json
