#include "reports/engine/paginator.h"
#include <cmath>

namespace quenda::reports {

namespace {
constexpr double kEpsilon = 1e-6;

// Moves the part of band below `cut` into a new band (returned); band keeps the part above.
// Text lines are divided between lines; other items straddling the cut go to the next part
// unless they start at the very top (then nothing could ever place them whole). force takes
// at least one line of a text that has no room at all. Returns nullopt when nothing would stay.
std::optional<BandInstance> splitBand(BandInstance &band, double cut, bool force) {
  BandInstance first, rest;
  first.type = rest.type = band.type;
  first.reprint = band.reprint;  // the heading repeats from where it starts
  rest.splittable = band.splittable;
  for (const DrawItem &item : band.items) {
    const QRectF r = item.rect;
    if (r.bottom() <= cut + kEpsilon) {
      first.items.push_back(item);
    } else if ((item.flags & DrawItem::Lines) && r.top() < cut && item.lineHeight > 0) {
      QStringList lines = item.text.split(QLatin1Char('\n'));
      int fit = int(std::floor((cut - r.top()) / item.lineHeight + kEpsilon));
      if (force) fit = std::max(fit, 1);
      fit = std::min<int>(fit, int(lines.size()));
      DrawItem tail = item;
      if (fit > 0) {
        DrawItem head = item;
        head.text = QStringList(lines.mid(0, fit)).join(QLatin1Char('\n'));
        head.rect.setHeight(fit * item.lineHeight);
        first.items.push_back(std::move(head));
      }
      if (fit < lines.size()) {
        tail.text = QStringList(lines.mid(fit)).join(QLatin1Char('\n'));
        tail.rect = QRectF(r.left(), 0, r.width(), (lines.size() - fit) * item.lineHeight);
        rest.items.push_back(std::move(tail));
      }
    } else if (r.top() <= kEpsilon) {
      first.items.push_back(item);
    } else {
      DrawItem moved = item;
      moved.rect.moveTop(std::max(0.0, r.top() - cut));
      rest.items.push_back(std::move(moved));
    }
  }
  if (first.items.empty() && !force) return std::nullopt;
  for (const DrawItem &item : rest.items) rest.height = std::max(rest.height, item.rect.bottom());
  first.height = rest.items.empty() ? std::min(band.height, cut) : cut;
  band = std::move(rest);
  return first;
}
} // namespace

Paginator::Paginator(LaidOutReport &out, BandSource pageHeader, BandSource columnHeader, BandSource pageFooter,
                     double pageFooterHeight)
    : out_(out), pageHeader_(std::move(pageHeader)), columnHeader_(std::move(columnHeader)),
      pageFooter_(std::move(pageFooter)) {
  const QRectF printable = out_.page.printable();
  bodyTop_ = printable.top();
  bodyBottom_ = std::max(printable.top() + 1, printable.bottom() - pageFooterHeight);
}

void Paginator::start(std::optional<BandInstance> title) {
  title_ = std::move(title);
  openPage();
}

void Paginator::openPage() {
  out_.pages.emplace_back();
  y_ = bodyTop_;
  if (auto header = pageHeader_()) put(*header);
  if (title_) {
    BandInstance title = std::move(*title_);
    title_.reset();
    place(std::move(title));
  }
  if (auto header = columnHeader_()) put(*header);
  for (const auto &heading : reprints_) {
    BandInstance copy = *heading;
    put(copy);
  }
  atTop_ = true;
}

void Paginator::closePage() {
  if (auto footer = pageFooter_()) {
    y_ = out_.page.printable().bottom() - footer->height;
    put(*footer);
  }
}

void Paginator::newPage() {
  closePage();
  openPage();
}

void Paginator::pageBreak() {
  flushPending();
  if (!atTop_) newPage();
}

// Copies the band onto the current page at y and moves y below it.
void Paginator::put(BandInstance &band) {
  if (band.reprint) reprints_.push_back(band.reprint);
  if (band.endsReprint && !reprints_.empty()) reprints_.pop_back();
  const double left = out_.page.margins.left();
  Page &page = out_.pages.back();
  for (DrawItem &item : band.items) {
    item.rect.translate(left, y_);
    page.items.push_back(std::move(item));
  }
  y_ += band.height;
}

void Paginator::place(BandInstance band) {
  if (band.endsReprint) {
    put(band);
    return;
  }
  for (;;) {
    if (band.height <= remaining() + kEpsilon) {
      put(band);
      atTop_ = false;
      return;
    }
    if (band.splittable) {
      if (auto first = splitBand(band, remaining(), atTop_)) {
        put(*first);
        atTop_ = false;
        if (band.items.empty()) return;
        newPage();
        continue;
      }
    }
    if (!atTop_) {
      newPage();
      continue;
    }
    // Taller than an empty page and not divisible: print it cut off by the page end.
    put(band);
    y_ = std::min(y_, bodyBottom_);
    atTop_ = false;
    return;
  }
}

void Paginator::flow(BandInstance band) {
  if (band.keepWithNext) {
    pending_.push_back(std::move(band));
    return;
  }
  if (!pending_.empty()) {
    double needed = std::min(band.height, bodyHeight());
    for (const BandInstance &p : pending_) needed += p.height;
    if (needed > remaining() + kEpsilon && !atTop_) newPage();
    for (BandInstance &p : pending_) place(std::move(p));
    pending_.clear();
  }
  place(std::move(band));
}

void Paginator::flushPending() {
  for (BandInstance &p : pending_) place(std::move(p));
  pending_.clear();
}

void Paginator::add(BandInstance band) {
  if (!keeping_) {
    flow(std::move(band));
    return;
  }
  keptHeight_ += band.height;
  kept_.push_back(std::move(band));
  if (keptHeight_ > bodyHeight()) {
    // Cannot be kept on one page anyway: print it as it comes.
    keeping_ = false;
    for (BandInstance &b : kept_) flow(std::move(b));
    kept_.clear();
  }
}

void Paginator::beginKeepTogether() {
  if (keepDepth_++ == 0) {
    keeping_ = true;
    keptHeight_ = 0;
  }
}

void Paginator::endKeepTogether() {
  if (keepDepth_ == 0 || --keepDepth_ > 0) return;
  if (!keeping_) return;
  keeping_ = false;
  double pendingHeight = 0;
  for (const BandInstance &p : pending_) pendingHeight += p.height;
  if (keptHeight_ + pendingHeight > remaining() + kEpsilon && !atTop_) {
    flushPending();
    if (!atTop_) newPage();
  }
  for (BandInstance &b : kept_) flow(std::move(b));
  kept_.clear();
}

void Paginator::finish() {
  if (keeping_) {
    keeping_ = false;
    for (BandInstance &b : kept_) flow(std::move(b));
    kept_.clear();
  }
  flushPending();
  closePage();
}

} // namespace quenda::reports
