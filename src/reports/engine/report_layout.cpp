/*
 * Lays a report template out over its data pipelines into pages, and reads the same data as flat
 * rows for the data exports. A LayoutRun first prepares each band once, getting renderers for its
 * items, binding group expressions and registering totals with the pipeline that feeds them and
 * the point that resets them; items reach the run through a BandContext while they are prepared.
 * run() then walks the main pipeline's records, closing and opening groups, feeding totals,
 * printing detail bands and descending into detail pipelines and sub-reports, handing every
 * rendered band to a Paginator. Page numbers are written in last, once the page count is known.
 */
#include "reports/engine/report_layout.h"
#include "reports/engine/report_records.h"
#include "db/expr/values.h"
#include "db/field.h"
#include "reports/engine/item_registry.h"
#include "reports/engine/paginator.h"
#include "reports/engine/report_error.h"
#include <QRegularExpression>
#include <deque>
#include <map>

namespace quenda::reports {

namespace {

using db::expr::ExprError;

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The text under which a row's link values are compared (trailing blanks and number types
// do not matter).
QString keyPart(const QVariant &value) {
  if (value.isNull()) return {};
  if (value.typeId() == QMetaType::Double) {
    const double d = value.toDouble();
    // Whole doubles become integer text, so a double 7.0 and an integer 7 both key as "7"; beyond
    // 1e15 or with a fraction the value goes through valueToText.
    if (d == std::floor(d) && std::abs(d) < 1e15) return QString::number(qlonglong(d));
  }
  // Right-trimmed, so "AB " and "AB" match.
  return db::expr::rightTrimmed(db::expr::valueToText(value));
}

struct PreparedItem {
  const ReportItem *item = nullptr;
  std::unique_ptr<ItemRenderer> renderer;
};

struct PreparedBand {
  const Band *band = nullptr;
  std::vector<PreparedItem> items;
};

// One group level of a pipeline; value holds the group key of the last row read, compared with
// each new row to find breaks. footer is null when the group has none.
struct Group {
  PreparedBand *header = nullptr;
  PreparedBand *footer = nullptr;
  BoundExpression expression;
  QString value;
};

class LayoutRun;

// Serves one band's items while they are prepared.
class BandContext : public PrepareContext {
public:
  BandContext(LayoutRun &run, const ReportTemplate &report, const Band &band) : run_(run), report_(report), band_(band) {}
  const db::Field *field(const QString &pipeline, const QString &name) override;
  BoundExpression expression(const QString &text) override;
  const Aggregate *aggregate(AggregateFunction function, const QString &expression, AggregateScope scope) override;
  int style(const ItemStyle &style) override;
  int image(const QImage &image) override;
  QDateTime reportTime() const override;

private:
  LayoutRun &run_;
  const ReportTemplate &report_;
  const Band &band_;
};

class LayoutRun {
  // A running total and the item that shows it.
  struct Total {
    Aggregate aggregate;
    // band and item name the item in the error raised when feeding the total fails.
    const Band *band;
    const ReportItem *item;
  };

  // Link-key text of a detail pipeline mapped to the bookmarks of its rows with that key, built on
  // first use.
  struct KeyIndex {
    bool built = false;
    QHash<QString, QVector<db::Bookmark>> rows;
  };

public:
  LayoutRun(const ReportTemplate &report, const ReportData &data, LaidOutReport &out)
      : report_(report), data_(data), out_(out) {
    // Fixed once, so every date and time item in the run shows the same moment.
    reportTime_ = data.reportTime.isValid() ? data.reportTime : QDateTime::currentDateTime();
  }

  void run() {
    out_.page = report_.page;
    out_.firstPageNumber = data_.firstPageNumber;
    const Pipeline &main = pipeline(report_.pipeline);
    // An empty main pipeline gives no pages and prepares no band, so errors in the template's
    // items are not raised.
    if (main.dataset->isEmpty()) {
      out_.noRecords = true;
      return;
    }
    PreparedBand *pageHeader = prepare(report_, BandType::PageHeader);
    PreparedBand *columnHeader = prepare(report_, BandType::ColumnHeader);
    PreparedBand *pageFooter = prepare(report_, BandType::PageFooter);
    PreparedBand *title = prepare(report_, BandType::Title);
    PreparedBand *summary = prepare(report_, BandType::Summary);
    // Prepares the detail band, the groups and nested detail pipelines, and any sub-report
    // templates their items name.
    prepareRows(report_, report_.pipeline);

    // The paginator calls these each time a page opens or closes, so page bands are rendered anew
    // with the records current at that moment; an absent band gives nullopt.
    auto source = [this](PreparedBand *band) {
      return [this, band]() -> std::optional<BandInstance> {
        if (!band) return std::nullopt;
        return render(*band, 0);
      };
    };
    Paginator paginator(out_, source(pageHeader), source(columnHeader), source(pageFooter),
                        pageFooter ? pageFooter->band->height : 0);
    // Points at the local paginator only while rows are laid out; print and the heading helpers go
    // through it.
    paginator_ = &paginator;
    // On the first record before the title renders, so title fields show that record.
    main.dataset->first();
    paginator.start(title ? std::optional(render(*title, 0)) : std::nullopt);
    layoutRows(report_, report_.pipeline, 0);
    if (summary) print(*summary, 0);
    paginator.finish();
    paginator_ = nullptr;
    // Needs the finished page count for the last page number.
    fillPageNumbers();
  }

  bool readRecords(const std::function<void(const QVector<DetailColumn> &)> &columns,
                   const std::function<void(const DetailRecord &)> &record) {
    const Pipeline &main = pipeline(report_.pipeline);
    // Returns false, before columns is called, when the main pipeline is empty.
    if (main.dataset->isEmpty()) return false;
    // A row is made of levels: the report's pipeline, then the detail pipeline printed below
    // each of its records (the first one with sub-detail bands), and so on down, so that a
    // procedure with its steps gives one row per step. At each level the group headings'
    // fields come first, so that every row says which group it belongs to; report-wide values
    // printed there (title, filters) are no columns.
    std::vector<RecordLevel> levels;
    for (const Pipeline *p = &main; p != nullptr;) {
      const bool isMain = p == &main;
      RecordLevel level{p, {}};
      for (const Band *header : report_.groupHeaders(p->name)) collectValues(level, prepare(report_, *header), true);
      // Items of the main detail band are all taken; a sub-detail level keeps only items of its
      // own pipeline or with no pipeline named.
      collectValues(level, isMain ? prepare(report_, BandType::Detail) : prepare(report_, BandType::SubDetail, p->name), !isMain);
      levels.push_back(std::move(level));
      // The next level is the first detail pipeline, in the order added, that has a SubDetail
      // band; the chain stops at a pipeline with none.
      const Pipeline *next = nullptr;
      for (const Pipeline *d : data_.detailsOf(p->name))
        if (report_.findBand(BandType::SubDetail, d->name)) {
          next = d;
          break;
        }
      p = next;
    }
    QVector<DetailColumn> heads;
    QStringList names;
    for (const RecordLevel &level : levels)
      for (const auto &[item, band] : level.items) {
        const QString name = columnHeading(*item->item, *band);
        // A heading a level above has too (a step's description under its procedure's) is
        // given its pipeline.
        names << (names.contains(name, Qt::CaseInsensitive) ? level.pipeline->name + QLatin1Char('.') + name : name);
        heads.push_back({names.back(), item->item->prop(QStringLiteral("format"))});
      }
    columns(heads);
    DetailRecord row;
    readLevel(levels, 0, row, record);
    return true;
  }

  // --- used by BandContext ---
  // --- used by BandContext ---
  const Pipeline &pipeline(const QString &name) const {
    // Throws rather than returning null: for a name not added, a dataset deleted since (the
    // QPointer is null), or a dataset not open.
    const Pipeline *p = data_.pipeline(name);
    if (!p) throw ReportError(QStringLiteral("The report has no pipeline \"%1\".").arg(name));
    if (!p->dataset) throw ReportError(QStringLiteral("The dataset of pipeline \"%1\" is gone.").arg(name));
    if (!p->dataset->isActive()) throw ReportError(QStringLiteral("The dataset of pipeline \"%1\" is not open.").arg(name));
    return *p;
  }

  const db::Field *field(const QString &bandPipeline, const QString &pipelineName, const QString &name) const {
    // A named pipeline is the only one searched, and a missing field there throws.
    if (!pipelineName.isEmpty()) {
      const db::Field *f = pipeline(pipelineName).dataset->findField(name);
      if (!f) throw ReportError(QStringLiteral("Pipeline \"%1\" has no field \"%2\".").arg(pipelineName, name));
      return f;
    }
    // The band's pipeline, its masters, then every other pipeline.
    QStringList searched;
    for (QString p = bandPipeline; !p.isEmpty();) {
      const Pipeline &pl = pipeline(p);
      if (const db::Field *f = pl.dataset->findField(name)) return f;
      searched << pl.name;
      p = pl.master;
    }
    // Other pipelines that are gone or closed are skipped here, while a closed pipeline in the
    // band's master chain throws through pipeline(). Not finding the field returns null for the
    // caller to report.
    for (const Pipeline &pl : data_.pipelines()) {
      if (searched.contains(pl.name, Qt::CaseInsensitive) || !pl.dataset || !pl.dataset->isActive()) continue;
      if (const db::Field *f = pl.dataset->findField(name)) return f;
    }
    return nullptr;
  }

  const Aggregate *aggregate(const ReportTemplate &report, const Band &band, AggregateFunction function,
                             BoundExpression expression, AggregateScope scope) {
    // totals_ is a deque, so the pointers handed out below stay valid as later totals are added;
    // currentItem_ is the item whose prepare() is asking.
    totals_.push_back(Total{Aggregate(function, std::move(expression)), &band, currentItem_});
    Total *total = &totals_.back();
    const QString pipelineName = report.pipelineOf(band).toLower();
    // Every record read from the band's pipeline adds to this total.
    feeds_[pipelineName] << total;
    const Band *groupHeader = nullptr;
    // Group scope on a band with a group resets at that group's header; Band scope resets when its
    // pipeline's row list starts; any other case is never reset and totals the whole run.
    if (scope == AggregateScope::Group && !band.group.isEmpty()) groupHeader = report.findBand(BandType::GroupHeader, band.group);
    if (groupHeader) groupResets_[groupHeader] << &total->aggregate;
    else if (scope == AggregateScope::Band) sectionResets_[pipelineName] << &total->aggregate;
    return &total->aggregate;
  }

  int style(const ItemStyle &style) { return out_.styleIndex(style); }
  int image(const QImage &image) {
    out_.images << image;
    return int(out_.images.size()) - 1;
  }
  QDateTime reportTime() const { return reportTime_; }

private:
  PreparedBand *prepare(const ReportTemplate &report, BandType type, const QString &key = {}) {
    const Band *band = report.findBand(type, key);
    return band ? prepare(report, *band) : nullptr;
  }

  PreparedBand *prepare(const ReportTemplate &report, const Band &band) {
    // A band is prepared at most once per run, keyed by address, so every path reaching it shares
    // one set of renderers.
    if (auto it = prepared_.find(&band); it != prepared_.end()) return it->second;
    prepared_.emplace(&band, nullptr);  // a sub-report naming its own report does not recurse
    // bands_ is a deque, so p stays valid while nested preparation below adds more bands.
    bands_.emplace_back();
    PreparedBand &p = bands_.back();
    p.band = &band;
    BandContext context(*this, report, band);
    for (const ReportItem &item : band.items) {
      currentItem_ = &item;
      try {
        const ItemType *type = ItemRegistry::instance().find(item.type);
        if (!type) throw ReportError(QStringLiteral("Unknown item type \"%1\".").arg(item.type));
        p.items.push_back({&item, type->prepare(item, context)});
      } catch (const ReportError &e) {
        // Both error kinds are rethrown as ReportError naming the item and band.
        throw itemError(band, item, e.message());
      } catch (const ExprError &e) {
        throw itemError(band, item, QString::fromUtf8(e.what()));
      }
      // A sub-report's template is prepared now so that print() later finds its bands with
      // preparedBand(), which prepares nothing.
      if (const SubReportRequest *sub = p.items.back().renderer->subReport()) {
        if (data_.pipeline(sub->pipeline) == nullptr)
          throw itemError(band, item, QStringLiteral("The report has no pipeline \"%1\".").arg(sub->pipeline));
        prepareTemplate(*sub->report);
      }
    }
    prepared_[&band] = &p;
    return &p;
  }

  // Page header and footer of a nested template are not prepared, and print() never prints them.
  void prepareTemplate(const ReportTemplate &report) {
    prepare(report, BandType::Title);
    prepare(report, BandType::ColumnHeader);
    prepare(report, BandType::Summary);
    prepareRows(report, report.pipeline);
  }

  // Prepares the bands that print a pipeline's rows and, below them, its detail pipelines.
  void prepareRows(const ReportTemplate &report, const QString &pipelineName) {
    const Pipeline &p = pipeline(pipelineName);
    // The template's own pipeline prints through Detail; any other through its SubDetail header,
    // band and footer.
    const bool main = sameName(pipelineName, report.pipeline);
    if (main) prepare(report, BandType::Detail);
    else {
      prepare(report, BandType::SubDetailHeader, p.name);
      prepare(report, BandType::SubDetail, p.name);
      prepare(report, BandType::SubDetailFooter, p.name);
    }
    // Keyed by template and lower-case pipeline name, so a pipeline used both by the report and by
    // a sub-report keeps separate group state.
    QVector<Group> &groups = groups_[{&report, p.name.toLower()}];
    for (const Band *header : report.groupHeaders(p.name)) {
      Group g;
      g.header = prepare(report, *header);
      if (const Band *footer = report.findBand(BandType::GroupFooter, header->group)) g.footer = prepare(report, *footer);
      try {
        if (header->groupExpression.trimmed().isEmpty()) throw ReportError(QStringLiteral("The group has no expression."));
        // Fields of a group expression resolve from its pipeline and masters first.
        g.expression = BoundExpression(header->groupExpression, [&](const QString &name) { return field(p.name, {}, name); });
      } catch (const ReportError &e) {
        throw bandError(*header, e.message());
      } catch (const ExprError &e) {
        throw bandError(*header, QString::fromUtf8(e.what()));
      }
      groups << std::move(g);
    }
    // Detail pipelines with no sub-detail band of any kind are not walked, nor are their own
    // details.
    for (const Pipeline *detail : data_.detailsOf(p.name))
      if (hasRowBands(report, detail->name)) prepareRows(report, detail->name);
  }

  static bool hasRowBands(const ReportTemplate &report, const QString &pipelineName) {
    return report.findBand(BandType::SubDetail, pipelineName) || report.findBand(BandType::SubDetailHeader, pipelineName) ||
           report.findBand(BandType::SubDetailFooter, pipelineName);
  }

  // Looks up only: a band never prepared, or still a placeholder, gives null.
  PreparedBand *preparedBand(const ReportTemplate &report, BandType type, const QString &key = {}) const {
    const Band *band = report.findBand(type, key);
    if (!band) return nullptr;
    auto it = prepared_.find(band);
    return it == prepared_.end() ? nullptr : it->second;
  }

  // --- rows ---
  // The bookmarks of a detail pipeline's rows under the master's current record.
  QVector<db::Bookmark> detailRows(const Pipeline &detail) {
    auto &index = keyIndexes_[detail.name.toLower()];
    // Built once per detail pipeline per run by reading all its rows, which leaves that dataset at
    // its end; each row's key is its detailFields' key parts joined with a separator so parts
    // cannot run together.
    if (!index.built) {
      QVector<const db::Field *> keys;
      for (const QString &name : detail.detailFields) {
        const db::Field *f = detail.dataset->findField(name);
        if (!f) throw ReportError(QStringLiteral("Pipeline \"%1\" has no field \"%2\".").arg(detail.name, name));
        keys << f;
      }
      for (detail.dataset->first(); !detail.dataset->eof(); detail.dataset->next()) {
        QStringList parts;
        for (const db::Field *f : keys) parts << keyPart(expressionValue(*f));
        index.rows[parts.join(QChar(0x1f))] << detail.dataset->bookmark();
      }
      index.built = true;
    }
    // The master's current record gives the lookup key: master ID 7.0 finds the rows whose detail
    // ID is 7. No match gives an empty list.
    const Pipeline &master = pipeline(detail.master);
    QStringList parts;
    for (const QString &name : detail.masterFields) {
      const db::Field *f = master.dataset->findField(name);
      if (!f) throw ReportError(QStringLiteral("Pipeline \"%1\" has no field \"%2\".").arg(master.name, name));
      parts << keyPart(expressionValue(*f));
    }
    return index.rows.value(parts.join(QChar(0x1f)));
  }

  // Walks a pipeline's rows (all of them for the report's pipeline, those under the master's
  // current record for a detail) and prints their bands, groups and details.
  void layoutRows(const ReportTemplate &report, const QString &pipelineName, double left) {
    const Pipeline &p = pipeline(pipelineName);
    db::Dataset &ds = *p.dataset;
    const bool main = sameName(pipelineName, report.pipeline);
    const bool keyed = !p.masterFields.isEmpty();
    QVector<db::Bookmark> rows;
    int at = 0;
    // A linked detail walks only its matching rows by bookmark; an unlinked pipeline walks the
    // whole dataset from its first record.
    if (keyed) {
      rows = detailRows(p);
      // No rows: nothing prints, not even the list header and footer.
      if (rows.isEmpty()) return;
      ds.gotoBookmark(rows.first());
    } else {
      ds.first();
      if (ds.isEmpty()) return;
    }
    auto atEnd = [&] { return keyed ? at >= rows.size() : ds.eof(); };
    auto advance = [&] {
      if (keyed) {
        if (++at < rows.size()) ds.gotoBookmark(rows.at(at));
      } else {
        ds.next();
      }
    };

    // Band-scope totals of this pipeline restart with each list.
    for (Aggregate *a : sectionResets_.value(p.name.toLower())) a->reset();
    PreparedBand *listHeader = main ? nullptr : preparedBand(report, BandType::SubDetailHeader, p.name);
    if (listHeader) printHeading(*listHeader, left);
    PreparedBand *detail = main ? preparedBand(report, BandType::Detail) : preparedBand(report, BandType::SubDetail, p.name);
    QVector<Group> &groups = groups_[{&report, p.name.toLower()}];
    const QVector<const Pipeline *> details = data_.detailsOf(p.name);
    const QVector<Total *> feeds = feeds_.value(p.name.toLower());
    int open = 0;  // groups whose header has been printed
    db::Bookmark previous;
    bool first = true;
    while (!atEnd()) {
      // Which groups change with this row.
      int changed = open;
      // changed ends as the outermost group whose key differs, or open when none does; every key
      // is still stored. With groups Country and City, going from FR, Paris to FR, Lyon gives 1,
      // so only City is closed and reopened. On the first row all are opened.
      for (int g = 0; g < groups.size(); ++g) {
        const QString value = groupValue(groups[g]);
        if (changed == open && (first || value != groups[g].value)) changed = g;
        groups[g].value = value;
      }
      if (changed < open) {
        const db::Bookmark here = ds.bookmark();
        ds.gotoBookmark(previous);  // footers show the group's last record
        closeGroups(report, groups, changed, open, left);
        ds.gotoBookmark(here);
        open = changed;
      }
      // Opens from the changed level down to the innermost group.
      for (; open < groups.size(); ++open) openGroup(groups[open], left);
      // Totals are fed before the detail prints, so a total on it includes this row.
      for (Total *t : feeds) feedTotal(*t);
      if (detail) print(*detail, left);
      // Each row's detail pipelines are laid out below it, with their rows under this record.
      for (const Pipeline *d : details)
        if (hasRowBands(report, d->name)) layoutRows(report, d->name, left);
      previous = ds.bookmark();
      first = false;
      advance();
    }
    // Goes back from the end to the last row, so closing footers and the sub-detail footer show
    // its values.
    if (previous.isValid()) ds.gotoBookmark(previous);
    closeGroups(report, groups, 0, open, left);
    if (!main)
      if (PreparedBand *footer = preparedBand(report, BandType::SubDetailFooter, p.name)) print(*footer, left);
    // Ends a repeated list heading only after the footer, so a page the footer moves to still
    // shows it.
    if (listHeader) endHeading(*listHeader);
  }

  QString groupValue(const Group &group) {
    try {
      // Keyed through keyPart, so 3.0 and 3 fall in the same group; errors name the group header
      // band.
      return keyPart(group.expression.evaluate());
    } catch (const ExprError &e) {
      throw bandError(*group.header->band, QString::fromUtf8(e.what()));
    }
  }

  void openGroup(Group &group, double left) {
    // Resets this group's totals, breaks the page if asked, then starts the kept run before the
    // heading so the heading is part of it.
    for (Aggregate *a : groupResets_.value(group.header->band)) a->reset();
    if (group.header->band->newPage) paginator_->pageBreak();
    if (group.header->band->keepTogether) paginator_->beginKeepTogether();
    printHeading(*group.header, left);
  }

  void closeGroups(const ReportTemplate &, QVector<Group> &groups, int from, int open, double left) {
    // Innermost first; a kept run ends after its footer, so the footer stays with the group.
    for (int g = open - 1; g >= from; --g) {
      if (groups[g].footer) print(*groups[g].footer, left);
      endHeading(*groups[g].header);
      if (groups[g].header->band->keepTogether) paginator_->endKeepTogether();
    }
  }

  // A group or list heading: never last on a page, and, when its band says so, repeated with
  // "(continued)" on the pages its group goes on to. The repeat is drawn now, while the
  // records are those of the group.
  void printHeading(PreparedBand &band, double left) {
    BandInstance heading = render(band, left);
    // The paginator moves a band so marked to the next page together with the band after it.
    heading.keepWithNext = true;
    if (band.band->reprint) heading.reprint = std::make_shared<const BandInstance>(render(band, left, true));
    paginator_->add(std::move(heading));
  }
  void endHeading(const PreparedBand &band) {
    if (!band.band->reprint) return;
    // Added only for headings that repeat, so each marker matches one reprint.
    BandInstance end;
    end.endsReprint = true;
    paginator_->add(std::move(end));
  }

  static void feedTotal(Total &total) {
    try {
      total.aggregate.add();
    } catch (const ExprError &e) {
      throw itemError(*total.band, *total.item, QString::fromUtf8(e.what()));
    }
  }

  // --- records for the data exports ---
  struct RecordLevel {
    const Pipeline *pipeline;
    std::vector<std::pair<PreparedItem *, const Band *>> items;  // left to right
  };

  // The heading of a data item's export column (see readDetailRecords).
  QString columnHeading(const ReportItem &item, const Band &band) const {
    const QString own = item.prop(QStringLiteral("heading")).trimmed();
    if (!own.isEmpty()) return own;
    // The text over the most of the item's width (and of its own), the lowest one of equals;
    // a text not over two thirds of the wider of the two (a title across the page) heads no
    // column.
    const ReportItem *best = nullptr;
    double bestShare = 0;
    // Example: an item at x 0 to 100 under "Amount:" at 10 to 110 shares 90/100 = 0.9 and is
    // headed "Amount"; a title from 0 to 500 shares 100/500 = 0.2 and is skipped.
    for (const Band *heading : headingBands(band))
      for (const ReportItem &text : heading->items) {
        if (text.type != QLatin1String("Text") || text.prop(QStringLiteral("text")).trimmed().isEmpty()) continue;
        const double overlap = std::min(item.rect.right(), text.rect.right()) - std::max(item.rect.left(), text.rect.left());
        // The 1e-6 floor keeps two zero-width rects from dividing by zero.
        const double share = overlap / std::max({item.rect.width(), text.rect.width(), 1e-6});
        if (share < 2.0 / 3 - 1e-9) continue;
        if (!best || share > bestShare + 1e-9 || (share > bestShare - 1e-9 && text.rect.top() > best->rect.top())) {
          best = &text;
          bestShare = share;
        }
      }
    // Whitespace runs become single spaces and one trailing colon is dropped.
    if (best) return best->prop(QStringLiteral("text")).simplified().remove(QRegularExpression(QStringLiteral(":$")));
    const QString field = item.prop(QStringLiteral("field"));
    // With no heading text, the field name, then the item's own name.
    return field.isEmpty() ? item.name : field;
  }

  // The bands that head the rows of a data band: for the detail the page and column headers
  // and its group headers, for a sub-detail its header and the groups over it.
  QVector<const Band *> headingBands(const Band &band) const {
    QVector<const Band *> bands;
    const QString pipelineName = report_.pipelineOf(band);
    if (band.type == BandType::Detail) {
      for (BandType type : {BandType::PageHeader, BandType::ColumnHeader})
        if (const Band *b = report_.findBand(type)) bands << b;
    } else if (band.type == BandType::SubDetail) {
      if (const Band *b = report_.findBand(BandType::SubDetailHeader, pipelineName)) bands << b;
    } else {
      return bands;  // a group heading's own fields have no heading over them
    }
    bands << report_.groupHeaders(pipelineName);
    return bands;
  }

  // Adds a band's data items to a level, left to right; ownRecordsOnly leaves out items that
  // name another pipeline.
  static void collectValues(RecordLevel &level, PreparedBand *band, bool ownRecordsOnly) {
    if (!band) return;
    // Only items whose renderer yields a value become columns, and only the items added here are
    // sorted, by left edge then top, keeping band order for equal positions.
    const size_t start = level.items.size();
    for (PreparedItem &item : band->items) {
      const QString pipe = item.item->prop(QStringLiteral("pipeline")).trimmed();
      if (ownRecordsOnly && !pipe.isEmpty() && !sameName(pipe, level.pipeline->name)) continue;
      if (item.renderer->value()) level.items.emplace_back(&item, band->band);
    }
    std::stable_sort(level.items.begin() + std::ptrdiff_t(start), level.items.end(), [](const auto &a, const auto &b) {
      return std::pair(a.first->item->rect.left(), a.first->item->rect.top()) <
             std::pair(b.first->item->rect.left(), b.first->item->rect.top());
    });
  }

  // Gives a row for each record of a level (under its master's current record) joined with the
  // rows of the levels below; a record with nothing below still gives its row, with the lower
  // columns empty. Returns whether the level had any record.
  bool readLevel(const std::vector<RecordLevel> &levels, size_t at, DetailRecord &row,
                 const std::function<void(const DetailRecord &)> &record) {
    const RecordLevel &level = levels[at];
    const Pipeline &p = *level.pipeline;
    db::Dataset &ds = *p.dataset;
    const bool keyed = !p.masterFields.isEmpty();
    QVector<db::Bookmark> rows;
    // A linked level reads its rows under the master's current record; an unlinked one reads its
    // whole dataset.
    if (keyed) rows = detailRows(p);
    else ds.first();
    const QVector<Total *> feeds = feeds_.value(p.name.toLower());
    for (Aggregate *a : sectionResets_.value(p.name.toLower())) a->reset();
    // row is shared down the recursion: this level appends after base and cuts back to it after
    // each record.
    const qsizetype base = row.values.size();
    bool any = false;
    for (int n = 0; keyed ? n < rows.size() : !ds.eof(); ++n) {
      if (keyed) ds.gotoBookmark(rows.at(n));
      any = true;
      // Totals are fed per record, so a total column shows its value after this record is added.
      for (Total *t : feeds) feedTotal(*t);
      for (const auto &[item, band] : level.items) {
        try {
          row.values << *item->renderer->value();
          row.texts << item->renderer->valueText();
        } catch (const ExprError &e) {
          throw itemError(*band, *item->item, QString::fromUtf8(e.what()));
        }
      }
      // A lower level that had records has already emitted their rows; only the last level, or a
      // record with nothing below, emits here. A procedure with three steps gives three rows, one
      // with none gives one row.
      if (at + 1 == levels.size() || !readLevel(levels, at + 1, row, record)) {
        qsizetype width = 0;
        // Pads the row with one empty value per column of every lower level.
        for (size_t below = at + 1; below < levels.size(); ++below) width += qsizetype(levels[below].items.size());
        for (qsizetype i = 0; i < width; ++i) {
          row.values << QVariant();
          row.texts << QString();
        }
        record(row);
      }
      row.values.resize(base);
      row.texts.resize(base);
      // Linked levels move by bookmark at the top of the loop instead.
      if (!keyed) ds.next();
    }
    return any;
  }

  // --- bands ---
  void print(PreparedBand &band, double left) {
    // The band is added first, then each sub-report item lays out its template below it at the
    // item's left offset: title, column header, rows, summary.
    paginator_->add(render(band, left));
    for (PreparedItem &item : band.items) {
      if (const SubReportRequest *sub = item.renderer->subReport()) {
        const double subLeft = left + sub->left;
        const ReportTemplate &nested = *sub->report;
        if (PreparedBand *title = preparedBand(nested, BandType::Title)) print(*title, subLeft);
        if (PreparedBand *header = preparedBand(nested, BandType::ColumnHeader)) print(*header, subLeft);
        // The nested pipeline's rows; if it is linked, only those under the host's current record.
        layoutRows(nested, nested.pipeline, subLeft);
        if (PreparedBand *summary = preparedBand(nested, BandType::Summary)) print(*summary, subLeft);
      }
    }
  }

  BandInstance render(PreparedBand &band, double left, bool continued = false) {
    const Band &b = *band.band;
    BandContent content;
    content.continued = continued;
    // Per item: where its drawing starts in content.items, and how much it grew.
    std::vector<size_t> starts;
    std::vector<double> growth;
    starts.reserve(band.items.size());
    growth.reserve(band.items.size());
    for (PreparedItem &item : band.items) {
      const size_t start = content.items.size();
      try {
        item.renderer->render(content);
      } catch (const ReportError &e) {
        throw itemError(b, *item.item, e.message());
      } catch (const ExprError &e) {
        throw itemError(b, *item.item, QString::fromUtf8(e.what()));
      }
      // growth is how far a stretching item's drawing reaches below its designed bottom;
      // non-stretching items count zero.
      double bottom = item.item->rect.bottom();
      for (size_t i = start; i < content.items.size(); ++i) {
        content.items[i].band = b.type;
        bottom = std::max(bottom, content.items[i].rect.bottom());
      }
      starts.push_back(start);
      growth.push_back(item.item->stretch ? bottom - item.item->rect.bottom() : 0);
    }
    double maxGrowth = 0;
    for (size_t n = 0; n < band.items.size(); ++n) {
      const ReportItem &item = *band.items[n].item;
      maxGrowth = std::max(maxGrowth, growth[n]);
      // A shifting item moves down by the largest growth of any other item that ends above its
      // top, counting shifts already applied to items before it. A memo at 0 to 20 growing to 50
      // moves a shifting item at 25 down to 55.
      if (!item.shift) continue;
      double offset = 0;
      for (size_t m = 0; m < band.items.size(); ++m)
        if (m != n && growth[m] > 0 && band.items[m].item->rect.bottom() <= item.rect.top() + 1e-6) offset = std::max(offset, growth[m]);
      const size_t end = n + 1 < starts.size() ? starts[n + 1] : content.items.size();
      for (size_t i = starts[n]; i < end; ++i) content.items[i].rect.translate(0, offset);
      growth[n] += offset;
      maxGrowth = std::max(maxGrowth, growth[n]);
    }
    BandInstance instance;
    instance.type = b.type;
    // Height is the designed height plus the largest growth, or the lowest drawing if that reaches
    // further.
    instance.height = b.height + maxGrowth;
    for (DrawItem &d : content.items) {
      instance.height = std::max(instance.height, d.rect.bottom());
      // Multi-line text lets the paginator split the band between lines, unless the band keeps
      // together.
      if ((d.flags & DrawItem::Lines) && d.text.contains(QLatin1Char('\n'))) instance.splittable = !b.keepTogether;
      if (left != 0) d.rect.translate(left, 0);
    }
    instance.items = std::move(content.items);
    return instance;
  }

  void fillPageNumbers() {
    // %1 becomes the page's number and %2 the last one: starting at 5 with 3 pages, the second
    // page's "%1 of %2" reads "6 of 7".
    const QString last = QString::number(out_.firstPageNumber + out_.pageCount() - 1);
    for (int n = 0; n < out_.pageCount(); ++n) {
      const QString number = QString::number(out_.firstPageNumber + n);
      for (DrawItem &d : out_.pages[size_t(n)].items)
        if (d.flags & DrawItem::PageFields) {
          d.text.replace(QLatin1String("%1"), number).replace(QLatin1String("%2"), last);
          d.flags &= ~DrawItem::PageFields;
        }
    }
  }

  static ReportError itemError(const Band &band, const ReportItem &item, const QString &message) {
    return ReportError(QStringLiteral("Item \"%1\" in band \"%2\": %3").arg(item.name, band.caption(), message));
  }
  static ReportError bandError(const Band &band, const QString &message) {
    return ReportError(QStringLiteral("Band \"%1\": %2").arg(band.caption(), message));
  }

  const ReportTemplate &report_;
  const ReportData &data_;
  LaidOutReport &out_;
  QDateTime reportTime_;
  Paginator *paginator_ = nullptr;
  std::deque<PreparedBand> bands_;
  std::map<const Band *, PreparedBand *> prepared_;
  std::map<std::pair<const ReportTemplate *, QString>, QVector<Group>> groups_;
  std::deque<Total> totals_;
  const ReportItem *currentItem_ = nullptr;
  // feeds_, sectionResets_ and keyIndexes_ are keyed by lower-case pipeline name; groupResets_ by
  // group header band.
  QHash<QString, QVector<Total *>> feeds_;
  QHash<const Band *, QVector<Aggregate *>> groupResets_;
  QHash<QString, QVector<Aggregate *>> sectionResets_;
  QHash<QString, KeyIndex> keyIndexes_;

  friend class BandContext;
};

const db::Field *BandContext::field(const QString &pipeline, const QString &name) {
  // A field that neither the band's pipelines nor any other pipeline has is an error here, where
  // the run returns null.
  const db::Field *f = run_.field(report_.pipelineOf(band_), pipeline, name);
  if (!f) throw ReportError(QStringLiteral("There is no field \"%1\".").arg(name));
  return f;
}

BoundExpression BandContext::expression(const QString &text) {
  const QString bandPipeline = report_.pipelineOf(band_);
  // Names resolve through the band's pipeline, its masters, then the rest.
  return BoundExpression(text, [&](const QString &name) { return run_.field(bandPipeline, {}, name); });
}

const Aggregate *BandContext::aggregate(AggregateFunction function, const QString &expression, AggregateScope scope) {
  // Blank expression text gives an empty bound expression instead of a parse.
  BoundExpression bound = expression.trimmed().isEmpty() ? BoundExpression() : this->expression(expression);
  return run_.aggregate(report_, band_, function, std::move(bound), scope);
}

int BandContext::style(const ItemStyle &style) { return run_.style(style); }
int BandContext::image(const QImage &image) { return run_.image(image); }
QDateTime BandContext::reportTime() const { return run_.reportTime(); }

} // namespace

bool readDetailRecords(const ReportTemplate &report, const ReportData &data,
                       const std::function<void(const QVector<DetailColumn> &columns)> &columns,
                       const std::function<void(const DetailRecord &record)> &record) {
  // Nothing is drawn, but preparation still registers styles and images, so they go into a
  // throwaway report.
  LaidOutReport unused;
  return LayoutRun(report, data, unused).readRecords(columns, record);
}

LaidOutReport layoutReport(const ReportTemplate &report, const ReportData &data) {
  LaidOutReport out;
  LayoutRun(report, data, out).run();
  return out;
}

} // namespace quenda::reports
