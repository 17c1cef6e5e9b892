#pragma once
#include "reports/engine/page.h"
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quenda::reports {

// One printed band: its drawing (x on the page, y from the band's top) and height.
struct BandInstance {
  BandType type = BandType::Detail;
  double height = 0;
  std::vector<DrawItem> items;
  bool keepWithNext = false;  // a group header: never the last thing on a page
  bool splittable = false;    // holds text lines that may continue on the next page
  // A heading to repeat at the top of every page until the band that ends it is placed.
  std::shared_ptr<const BandInstance> reprint;
  bool endsReprint = false;   // no drawing: the innermost repeated heading ends here
};

// Puts bands onto pages: page header, title and column header at the top, page footer at the
// bottom, breaking pages where the next band does not fit. A stretched memo splits between
// lines; a group header moves to the next page with the band after it; a kept-together run of
// bands moves as a whole when it fits on an empty page. Headings that are repeated go below the
// column header of each page that continues their group.
class Paginator {
public:
  using BandSource = std::function<std::optional<BandInstance>()>;

  Paginator(LaidOutReport &out, BandSource pageHeader, BandSource columnHeader, BandSource pageFooter,
            double pageFooterHeight);

  // Opens the first page; the title goes below its page header.
  void start(std::optional<BandInstance> title);
  void add(BandInstance band);
  // Starts a new page unless nothing has been printed below the headers of this one.
  void pageBreak();
  void beginKeepTogether();
  void endKeepTogether();
  // Places what is held back and closes the last page.
  void finish();

private:
  double bodyHeight() const { return bodyBottom_ - bodyTop_; }
  double remaining() const { return bodyBottom_ - y_; }
  void flow(BandInstance band);
  void place(BandInstance band);
  void put(BandInstance &band);
  void newPage();
  void openPage();
  void closePage();
  void flushPending();

  LaidOutReport &out_;
  BandSource pageHeader_, columnHeader_, pageFooter_;
  double bodyTop_ = 0;
  double bodyBottom_ = 0;
  double y_ = 0;
  bool atTop_ = true;
  std::optional<BandInstance> title_;
  std::vector<BandInstance> pending_;  // group headers waiting for the band that follows
  int keepDepth_ = 0;
  bool keeping_ = false;
  double keptHeight_ = 0;
  std::vector<BandInstance> kept_;
  std::vector<std::shared_ptr<const BandInstance>> reprints_;  // outer to inner
};

} // namespace quenda::reports
