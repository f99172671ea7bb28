/*
 * Finds the outline for a font dictionary and a code, and turns outlines into filled shapes or
 * plain boxes in the caller's frame. ShapeCache::glyph has Program::load pick a parser by subtype
 * and descriptor entry, lets program_glyph choose the glyph, and stores the outcome; glyph_blob
 * and glyph_box work on an outline without touching the cache. Failures are stored as null
 * pointers, so an unreadable font or a missing glyph is not tried again. The two maps have their
 * own mutexes, which are never held together.
 */
#include "score_reader/src/pdf/fonts/shape_cache.hpp"

#include "score_reader/src/pdf/fonts/type3.hpp"

namespace score_reader::pdf::fonts {

namespace {

std::vector<uint8_t> stream_bytes(Handle stream) {
  std::optional<std::string> d = decode_stream(stream, kContentLimit);
  if (!d) {
    try {
      auto raw = stream.getRawStreamData();
      // The raw fallback keeps to the same limit; a larger stream gives no bytes, just as an
      // unreadable one does.
      if (raw->getSize() <= kContentLimit)
        return std::vector<uint8_t>(raw->getBuffer(), raw->getBuffer() + raw->getSize());
    } catch (...) {}
    return {};
  }
  return std::vector<uint8_t>(d->begin(), d->end());
}

bool is_stream(Handle h) {
  try {
    return h.isStream();
  } catch (...) {
    return false;
  }
}

std::optional<Program> load_type3(Handle font) {
  Handle procs = entry(font, "/CharProcs");
  if (!is_dict(procs)) return std::nullopt;
  Type3Program t;
  try {
    for (const auto& key : procs.getKeys()) {
      Handle s = deref(procs.getKey(key));
      // An entry that is not a stream costs only its own glyph, not the font.
      if (!is_stream(s)) continue;
      std::vector<uint8_t> b = stream_bytes(s);
      // The keys carry a leading slash, which is dropped here: "/a" is stored as "a", and
      // program_glyph looks names up in that form.
      t.procs[key.substr(1)] = std::string(b.begin(), b.end());
    }
  } catch (...) {
    return std::nullopt;
  }
  Handle m = entry(font, "/FontMatrix");
  if (!is_array(m)) return std::nullopt;
  std::vector<float> nums;
  try {
    // Entries that are not numbers are skipped before the count is checked, so a matrix of five
    // numbers and a null is refused below.
    for (int i = 0; i < m.getArrayNItems(); ++i)
      if (Handle v = deref(m.getArrayItem(i)); is_number(v)) nums.push_back(num(v));
  } catch (...) {
    return std::nullopt;
  }
  if (nums.size() != 6) return std::nullopt;
  for (int i = 0; i < 6; ++i) t.matrix[i] = nums[i];
  return Program{std::move(t)};
}

}  // namespace

std::vector<uint16_t> cid_to_gid(std::string_view b) {
  std::vector<uint16_t> out;
  out.reserve(b.size() / 2);
  // The casts to uint8_t matter because char may be signed: without them a byte of 0x80 or more
  // would spread its sign into the high bits. Bytes 0x01 0x02 give 258.
  for (size_t i = 0; i + 1 < b.size(); i += 2) out.push_back(uint16_t(uint8_t(b[i]) << 8 | uint8_t(b[i + 1])));
  return out;
}

std::optional<Program> Program::load(Handle font) {
  try {
    Handle subtype = raw_entry(font, "/Subtype");
    if (!subtype.isName()) return std::nullopt;
    std::string st = subtype.getName();
    if (st == "/Type3") return load_type3(font);
    bool cid = false;
    if (st == "/Type0") {
      Handle d = entry(font, "/DescendantFonts");
      if (!is_array(d) || d.getArrayNItems() == 0) return std::nullopt;
      Handle first = deref(d.getArrayItem(0));
      if (!is_dict(first)) return std::nullopt;
      // From here on `font` is the descendant, whose entries hold the descriptor and the glyph
      // map.
      font = first;
      cid = true;
    }
    Handle desc = entry(font, "/FontDescriptor");
    if (!is_dict(desc)) return std::nullopt;
    // The first program stream found decides: if it does not parse, the entries after it are not
    // tried.
    if (Handle f2 = entry(desc, "/FontFile2"); is_stream(f2)) {
      auto tt = TrueType::parse(stream_bytes(f2));
      if (!tt) return std::nullopt;
      TrueTypeProgram p{std::move(*tt), cid, std::nullopt};
      if (cid) {
        Handle map = entry(font, "/CIDToGIDMap");
        // A map that is not a stream, such as the name /Identity, leaves cid_to_gid unset, and
        // program_glyph then takes the code itself as the glyph id.
        if (is_stream(map)) {
          std::vector<uint8_t> b = stream_bytes(map);
          p.cid_to_gid = cid_to_gid(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        }
      }
      return Program{std::move(p)};
    }
    if (Handle f3 = entry(desc, "/FontFile3"); is_stream(f3)) {
      std::vector<uint8_t> b = stream_bytes(f3);
      // These four bytes are the TrueType version number, so a TrueType program stored under
      // FontFile3 goes to the TrueType parser and other data to the CFF one.
      if (b.size() >= 4 && b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) {
        auto tt = TrueType::parse(std::move(b));
        if (!tt) return std::nullopt;
        return Program{TrueTypeProgram{std::move(*tt), cid, std::nullopt}};
      }
      auto cff = Cff::parse(b);
      if (!cff) return std::nullopt;
      return Program{std::move(*cff)};
    }
    if (Handle f1 = entry(desc, "/FontFile"); is_stream(f1)) {
      auto t1 = Type1::parse(stream_bytes(f1));
      if (!t1) return std::nullopt;
      return Program{std::move(*t1)};
    }
  } catch (...) {}
  return std::nullopt;
}

std::optional<GlyphOutline> program_glyph(const Program& program, uint32_t code, const std::optional<std::string>& name,
                                          std::optional<char32_t> unicode) {
  if (const auto* tt = std::get_if<TrueTypeProgram>(&program.kind)) {
    std::optional<uint16_t> gid;
    if (tt->cid_keyed) {
      if (tt->cid_to_gid) {
        // A code past the end of the map has no glyph; it does not fall back to the code itself.
        if (code < tt->cid_to_gid->size()) gid = (*tt->cid_to_gid)[code];
      } else if (code < 65536) {
        gid = uint16_t(code);
      }
    } else {
      gid = tt->font.gid_for(code, name, unicode);
    }
    if (!gid) return std::nullopt;
    return tt->font.outline(*gid);
  }
  if (const auto* cff = std::get_if<Cff>(&program.kind)) {
    std::optional<uint16_t> gid =
        cff->cid_keyed() ? cff->gid_for_cid(code)
                         : cff->gid_for(code, name ? std::optional<std::string_view>(*name) : std::nullopt);
    if (!gid) return std::nullopt;
    return cff->glyph(*gid);
  }
  if (const auto* t1 = std::get_if<Type1>(&program.kind)) {
    std::optional<std::string> n = name;
    // The caller's name comes first. The program's own name for the code is asked for only when
    // there is none and the code fits one byte.
    if (!n && code < 256) n = t1->name_for(uint8_t(code));
    if (!n) return std::nullopt;
    return t1->glyph(*n);
  }
  const auto& t3 = std::get<Type3Program>(program.kind);
  // Type 3 glyphs are found by name alone; the code plays no part.
  if (!name) return std::nullopt;
  auto it = t3.procs.find(*name);
  if (it == t3.procs.end()) return std::nullopt;
  auto segs = type3_glyph(it->second);
  if (!segs) return std::nullopt;
  return GlyphOutline{std::move(*segs), t3.matrix};
}

namespace {

ShapeCache::Outline cached(GlyphOutline o) {
  // The print has to be taken before the outline is moved into the cached object.
  const uint64_t print = glyph_print(o);
  return std::make_shared<const CachedOutline>(CachedOutline{std::move(o), print});
}

}  // namespace

ShapeCache::Outline ShapeCache::glyph(Handle font_dict, uint32_t code, const std::optional<std::string>& name,
                                      std::optional<char32_t> unicode) {
  std::optional<ObjRef> ref = ref_of(font_dict);
  if (!ref) {  // a direct font dictionary has no lasting identity: read, but do not keep
    auto p = Program::load(font_dict);
    if (!p) return nullptr;
    auto o = program_glyph(*p, code, name, unicode);
    return o ? cached(std::move(*o)) : nullptr;
  }
  Key key{ref->num, ref->gen};
  {
    std::lock_guard<std::mutex> lock(glyphs_mu_);
    // A stored null is a hit as well and is returned as "no outline".
    if (auto it = glyphs_.find({key, code}); it != glyphs_.end()) return it->second;
  }
  std::shared_ptr<const Program> program;
  {
    // The lock is held during loading, so two threads asking for the same font do not parse it
    // twice; requests that need other programs wait meanwhile.
    std::lock_guard<std::mutex> lock(programs_mu_);
    auto it = programs_.find(key);
    if (it == programs_.end()) {
      auto p = Program::load(font_dict);
      it = programs_.emplace(key, p ? std::make_shared<const Program>(std::move(*p)) : nullptr).first;
    }
    program = it->second;
  }
  Outline result;
  if (program)
    if (auto o = program_glyph(*program, code, name, unicode))
      result = cached(std::move(*o));
  std::lock_guard<std::mutex> lock(glyphs_mu_);
  // The outline is read outside the lock, so two threads may both produce the same entry. The
  // later one replaces the earlier, and pointers already handed out stay valid through shared
  // ownership.
  glyphs_[{key, code}] = result;
  return result;
}

std::optional<primitives::Blob> glyph_blob(const GlyphOutline& o, const std::function<P(P)>& map,
                                           const std::array<float, 4>& frame) {
  Path path;
  const auto& m = o.matrix;
  auto pt = [&](float x, float y) {
    float ax = m[0] * x, cy = m[2] * y, bx = m[1] * x, dy = m[3] * y;
    return map(P{ax + cy + m[4], bx + dy + m[5]});
  };
  for (const Seg& s : o.segs) {
    switch (s.kind) {
      case SegKind::Move: path.move_to(pt(s.v[0], s.v[1])); break;
      case SegKind::Line: path.line_to(pt(s.v[0], s.v[1])); break;
      case SegKind::Curve: {
        P c1 = pt(s.v[0], s.v[1]), c2 = pt(s.v[2], s.v[3]), e = pt(s.v[4], s.v[5]);
        // The box grows by the control points too, so it can be larger than the curve itself.
        path.grow(c1), path.grow(c2), path.grow(e);
        path.has_curves = true;
        path.curve_to(c1, c2, e);
        path.current = e;
        path.corners.clear();
        break;
      }
      case SegKind::Close:
        // Closing draws the missing edge only when the pen is not already at the start. The pen
        // then returns there, so a segment that follows without a Move begins at that point.
        if (path.current && path.start && !(*path.current == *path.start)) {
          path.line_to(*path.start);
        }
        if (path.start) path.current = path.start;
        path.close_rect_check();
        break;
    }
  }
  // Repeated after the loop for an outline that ends without a Close.
  path.close_rect_check();
  path.drop_lone_point();
  if (!path.bbox) return std::nullopt;
  Box b = *path.bbox;
  // Written as !(x > 0) so that a NaN size is refused along with a zero one; a single horizontal
  // line has no height and gives no blob.
  if (!(b.y1 - b.y0 > 0) || !(b.x1 - b.x0 > 0) || path.subpaths.empty()) return std::nullopt;
  primitives::Blob blob;
  blob.ink = path.shape(b);
  blob.left = (b.x0 - frame[0]) / frame[2];
  // The vertical axis is flipped: page y grows upwards, the frame's downwards. With origin y 700
  // and scale 10, a box from y 650 to 680 gets top 2 and bottom 5.
  blob.top = (frame[1] - b.y1) / frame[3];
  blob.right = (b.x1 - frame[0]) / frame[2];
  blob.bottom = (frame[1] - b.y0) / frame[3];
  blob.subpaths = int32_t(path.subpath_count);
  blob.curved = path.has_curves;
  return blob;
}

std::optional<primitives::Blob> glyph_box(const GlyphOutline& o, const std::function<P(P)>& map,
                                          const std::array<float, 4>& frame) {
  const auto& m = o.matrix;
  std::optional<Box> box;
  primitives::Blob blob;
  auto grow = [&](float x, float y) {
    const P p = map(P{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]});
    // The first point seeds the box, so the origin is not included unless the outline reaches it.
    if (!box)
      box = Box{p.x, p.y, p.x, p.y};
    else
      box = Box{std::min(box->x0, p.x), std::min(box->y0, p.y), std::max(box->x1, p.x), std::max(box->y1, p.y)};
  };
  for (const Seg& s : o.segs) {
    switch (s.kind) {
      case SegKind::Move: ++blob.subpaths, grow(s.v[0], s.v[1]); break;
      case SegKind::Line: grow(s.v[0], s.v[1]); break;
      case SegKind::Curve:
        blob.curved = true;
        // Control points count as in glyph_blob, which keeps the two boxes alike.
        for (int k = 0; k < 6; k += 2) grow(s.v[k], s.v[k + 1]);
        break;
      case SegKind::Close: break;
    }
  }
  if (!box || !(box->y1 - box->y0 > 0) || !(box->x1 - box->x0 > 0)) return std::nullopt;
  blob.left = (box->x0 - frame[0]) / frame[2];
  blob.top = (frame[1] - box->y1) / frame[3];
  blob.right = (box->x1 - frame[0]) / frame[2];
  blob.bottom = (frame[1] - box->y0) / frame[3];
  return blob;
}

}  // namespace score_reader::pdf::fonts
