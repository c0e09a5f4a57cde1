/*
 * Shows the application cleaner: a header with search, sort and rescan, a scrolling list of rows,
 * and sheets laid over them for detail, confirmation and messages. The model holds the
 * applications and does the work; its signals lead to refreshHeader(), refreshList() and
 * refreshDetail(), which read its current state again. A click on a row runs select(), a removal
 * request goes through requestTrash() to a confirmation, and only its acceptance reaches
 * trashFromDetail(). The ticked leftovers live here, in m_selectedLeftovers, and the detail sheet
 * only mirrors them.
 */
#include "cleaner_ui/app_cleaner_view.h"

#include "cleaner_ui/app_cleaner_detail.h"
#include "cleaner_ui/app_cleaner_row.h"
#include "cleaner_ui/cleaner_alert.h"
#include "cleaner_ui/cleaner_texts.h"
#include "settings/theme_palette.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/sheet_overlay.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"
#include "foundation/visible_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vantle {
namespace {

// A black backdrop at about a quarter of full opacity, 64 of 255.
const SheetOverlay::Style kSheet{QColor(0, 0, 0, 64), false, true, 440, 16};
const SheetOverlay::Style kAlert{QColor(0, 0, 0, 64), false, true, 400, 24};

// The palette's role, so a change of appearance reaches it.
void setSecondary(QLabel* label) { label->setForegroundRole(QPalette::PlaceholderText); }

}  // namespace

AppCleanerView::AppCleanerView(QWidget* parent) : AppCleanerView(new AppCleanerModel, parent) {}

// Takes ownership of the model, which becomes a child and is deleted with the view; it must
// therefore be on the heap and not be owned elsewhere.
AppCleanerView::AppCleanerView(AppCleanerModel* model, QWidget* parent) : QWidget(parent), m_model(model) {
    m_model->setParent(this);
    build();
    // A scan starting or ending swaps the whole body between list and text, so it is shown at
    // once. Signals that can come in bursts go through scheduleListRefresh() instead.
    connect(m_model, &AppCleanerModel::isScanningChanged, this, [this] {
        refreshHeader();
        refreshList();
    });
    connect(m_model, &AppCleanerModel::displayedAppsChanged, this, &AppCleanerView::scheduleListRefresh);
    connect(m_model, &AppCleanerModel::isEnrichingLastUsedChanged, this, [this] {
        refreshHeader();
        scheduleListRefresh();
    });
    connect(m_model, &AppCleanerModel::sizesMeasuredChanged, this, &AppCleanerView::refreshHeader);
    connect(m_model, &AppCleanerModel::appsChanged, this, &AppCleanerView::refreshDetail);
    connect(m_model, &AppCleanerModel::leftoversReadyForPathChanged, this, &AppCleanerView::leftoversReady);
    // The text field and the combo box only set the model's search and sort; the filter runs from
    // these signals, so a change made directly on the model has the same effect.
    connect(m_model, &AppCleanerModel::searchChanged, m_model, &AppCleanerModel::applyFilter);
    connect(m_model, &AppCleanerModel::sortChanged, m_model, &AppCleanerModel::applyFilter);
    refreshHeader();
    refreshList();
}

void AppCleanerView::build() {
    const UIMetrics metrics = UIMetrics::of(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(int(metrics.hPad), 12, int(metrics.hPad), 12);
    root->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search apps"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, m_model, &AppCleanerModel::setSearch);
    m_sort = new QComboBox(this);
    m_sort->setFixedWidth(110);
    m_sort->setToolTip(QStringLiteral("Sort"));
    m_sort->setAccessibleName(QStringLiteral("Sort"));
    for (AppCleanerSort sort : allAppCleanerSorts()) m_sort->addItem(rawValue(sort));
    // Chosen before the signal is connected, so that building the view does not set the model's
    // sort order.
    m_sort->setCurrentIndex(int(allAppCleanerSorts().indexOf(m_model->sort())));
    connect(m_sort, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_model->setSort(allAppCleanerSorts().value(index, AppCleanerSort::lastUsed)); });
    m_rescan = new MinimalButton(
        QStringLiteral("Rescan"), [this] { m_model->scan(); }, ThemePalette::blue(), false, this);
    header->addWidget(m_search, 1);
    header->addWidget(m_sort);
    header->addWidget(m_rescan);
    root->addLayout(header);

    m_progress = new QLabel(this);
    m_progress->setFont(metrics.font(FontRole::micro));
    setSecondary(m_progress);
    root->addWidget(m_progress);

    m_body = new QLabel(this);
    m_body->setTextFormat(Qt::PlainText);
    m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSecondary(m_body);
    root->addWidget(m_body);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ViewTheme::useSlimScrollBars(m_scroll);
    auto* list = new QWidget;
    m_rowsBox = new QVBoxLayout(list);
    m_rowsBox->setContentsMargins(0, 0, 0, 0);
    m_rowsBox->setSpacing(6);
    // The stretch stays the last item and keeps a short list at the top; refreshList() inserts
    // rows in front of it.
    m_rowsBox->addStretch(1);
    m_scroll->setWidget(list);
    // Both signals are needed: the value changes when the user scrolls, while the range changes
    // when rows are added or the view is resized without any scrolling.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &AppCleanerView::buildMoreRowsAtTheEnd);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AppCleanerView::buildMoreRowsAtTheEnd);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns background filling on for the widget it is given.
    list->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);
    root->addStretch(0);
}

void AppCleanerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the view again keeps the list as it is; a new scan then needs the Rescan button.
    if (m_appeared) return;
    m_appeared = true;
    if (m_model->apps().isEmpty()) {
        m_model->scan();
    } else {
        // A model handed in may already hold applications, which need filtering but no scan.
        m_model->applyFilter();
    }
}

void AppCleanerView::refreshHeader() {
    const bool scanning = m_model->isScanning();
    m_rescan->setText(scanning ? QStringLiteral("Scanning…") : QStringLiteral("Rescan"));
    m_rescan->setDisabled(scanning);
    m_rescan->updateGeometry();
    const QString progress = scanning
                                 ? QString()
                                 : CleanerTexts::progressText(m_model->sizesMeasured(), int(m_model->apps().size()),
                                                              m_model->isEnrichingLastUsed());
    m_progress->setText(progress);
    m_progress->setVisible(!progress.isEmpty());
}

void AppCleanerView::scheduleListRefresh() {
    // Results arrive one at a time: one refresh per turn of the event loop.
    if (m_listRefreshPending) return;
    m_listRefreshPending = true;
    // With the view as context the call is dropped if the view is destroyed first. The flag is
    // cleared before the refresh, so a change that arrives during it schedules another one.
    QTimer::singleShot(0, this, [this] {
        m_listRefreshPending = false;
        refreshList();
    });
}

// Brings the rows in line with the model's displayed applications, reusing a row for as long as
// its application's id stays among those built. That saves creating widgets anew on every result.
void AppCleanerView::refreshList() {
    const UIMetrics metrics = UIMetrics::of(this);
    const QList<InstalledApp>& apps = m_model->displayedApps();
    const bool scanning = m_model->isScanning();
    if (scanning || apps.isEmpty()) {
        m_body->setFont(metrics.font(scanning ? FontRole::caption : FontRole::label));
        m_body->setText(scanning ? QStringLiteral("Scanning…") : CleanerTexts::emptyListText(m_model->search()));
    }
    m_body->setVisible(scanning || apps.isEmpty());
    m_scroll->setVisible(!scanning && !apps.isEmpty());
    // The rows stay as they are during a scan, hidden with their scroll area, and are matched
    // against the new list afterwards.
    if (scanning) return;

    // Rows are widgets: thousands of them would make every change of the
    // list a long layout. Only the first rows are built.
    QHash<QString, AppCleanerRow*> kept;
    for (qsizetype i = 0; i < std::min(apps.size(), m_rowLimit); ++i) {
        const InstalledApp& app = apps[i];
        // Taking a row out of m_rows marks it as still wanted; whatever is left there after the
        // loop belongs to no displayed application.
        AppCleanerRow* row = m_rows.take(app.id);
        if (!row) {
            row = new AppCleanerRow(m_scroll->widget());
            // Reads the record at the time of the click, since setApp() may have replaced it many
            // times after the row was built.
            connect(row, &QAbstractButton::clicked, this, [this, row] { select(row->app()); });
        }
        row->setApp(app, m_model->isEnrichingLastUsed());
        // After step i the first i + 1 places are right. When A, B, C becomes C, A, B, only C
        // moves: with C at 0, A is already at 1 and B at 2. A new row has index -1 and is always
        // inserted.
        if (m_rowsBox->indexOf(row) != i) {
            m_rowsBox->removeWidget(row);
            m_rowsBox->insertWidget(int(i), row);
        }
        row->show();
        kept.insert(app.id, row);
    }
    for (AppCleanerRow* gone : std::as_const(m_rows)) {
        // Leaves the layout at once, so rows() no longer lists it, while the widget itself may
        // still be handling an event and is deleted later.
        m_rowsBox->removeWidget(gone);
        gone->deleteLater();
    }
    m_rows = kept;
}

void AppCleanerView::buildMoreRowsAtTheEnd() {
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // More rows are built within half a page of the end: with a maximum of 1000 and a page of 400,
    // from 800 on. A list too short to scroll has value and maximum 0 and passes as well, so pages
    // are added until the area is filled or no applications are left.
    if (m_rowLimit >= m_model->displayedApps().size() || bar->value() < bar->maximum() - bar->pageStep() / 2) return;
    m_rowLimit += kRowsPerPage;
    scheduleListRefresh();
}

QList<AppCleanerRow*> AppCleanerView::rows() const {
    QList<AppCleanerRow*> out;
    for (int i = 0; i < m_rowsBox->count(); ++i) {
        if (auto* row = qobject_cast<AppCleanerRow*>(m_rowsBox->itemAt(i)->widget())) out.append(row);
    }
    return out;
}

InstalledApp AppCleanerView::detailRecord() const {
    if (!m_selected) return {};
    // The model's record is preferred, as it may have gained sizes or leftovers since the click.
    // The copy kept in m_selected serves when the model no longer has the path, and an empty
    // record when nothing is selected.
    const InstalledApp* current = m_model->app(m_selected->path);
    return current ? *current : *m_selected;
}

void AppCleanerView::select(const InstalledApp& app) {
    m_selected = app;
    m_selectedLeftovers.clear();
    // Everything found starts out ticked; the user unticks what should stay.
    for (const AppLeftover& item : app.leftovers) m_selectedLeftovers.insert(item.id);
    if (!m_detailOverlay) {
        m_detail = new AppCleanerDetail(this);
        connect(m_detail, &AppCleanerDetail::cancelRequested, this, &AppCleanerView::closeDetail);
        connect(m_detail, &AppCleanerDetail::toggled, this, &AppCleanerView::setLeftoverTicked);
        connect(m_detail, &AppCleanerDetail::trashRequested, this, &AppCleanerView::requestTrash);
        m_detailOverlay = new SheetOverlay(m_detail, kSheet, this);
        connect(m_detailOverlay, &SheetOverlay::dismissRequested, this, &AppCleanerView::closeDetail);
        m_detailOverlay->show();
    }
    refreshDetail();
    // Comes last, when the selection and the sheet are in place for the answer. That answer
    // arrives through leftoversReady().
    if (!app.leftoversLoaded) m_model->loadLeftovers(app);
}

// Also drops an open confirmation, which belongs to the application being closed. Deletion is
// deferred because this often runs inside a signal of the very sheet it removes.
void AppCleanerView::closeDetail() {
    m_selected.reset();
    closeConfirmation();
    if (m_detailOverlay) {
        m_detailOverlay->hide();
        m_detailOverlay->deleteLater();
    }
    m_detailOverlay = nullptr;
    m_detail = nullptr;
}

void AppCleanerView::refreshDetail() {
    if (m_selected && m_detail) m_detail->show(detailRecord(), m_selectedLeftovers);
}

void AppCleanerView::leftoversReady() {
    const auto& path = m_model->leftoversReadyForPath();
    // Loading goes on when the user closes the sheet or picks another application, so an answer
    // for any other path is ignored.
    if (!m_selected || !path || m_selected->path != *path) return;
    const InstalledApp* current = m_model->app(*path);
    if (!current) return;
    // The selection was made before these items were known, so the ticks are filled again with all
    // of them.
    m_selectedLeftovers.clear();
    for (const AppLeftover& item : current->leftovers) m_selectedLeftovers.insert(item.id);
    m_selected = *current;
    refreshDetail();
}

void AppCleanerView::setLeftoverTicked(const QString& id, bool on) {
    if (on) {
        m_selectedLeftovers.insert(id);
    } else {
        m_selectedLeftovers.remove(id);
    }
    // The sheet gets the new set back, which updates its buttons. It blocks its check boxes'
    // signals while doing so, so this does not come round again.
    refreshDetail();
}

void AppCleanerView::requestTrash(bool includeApp) {
    if (!m_selected) return;
    const RemovalPlan plan = m_model->removalPlan(detailRecord(), m_selectedLeftovers, includeApp);
    // A refusal is explained to the user, whereas a plan without paths simply ends here: there is
    // nothing to confirm.
    if (!plan.refusal.isEmpty()) {
        showAlert(plan.refusal);
        return;
    }
    if (plan.paths.isEmpty()) return;
    closeConfirmation();
    const QString message = plan.paths.size() == 1 ? QStringLiteral("This item will be moved to the Trash:")
                                                   : QString::number(plan.paths.size()) +
                                                         QStringLiteral(" items will be moved to the Trash:");
    QStringList shown;
    for (const QString& path : plan.paths) shown.append(VisibleText::of(path));
    m_confirmation = new CleanerAlert(
        QStringLiteral("Move to Trash?"), message, shown, QStringLiteral("Move to Trash"),
        [this, plan] { trashFromDetail(plan); }, [this] { closeConfirmation(); }, this);
    m_confirmationOverlay = new SheetOverlay(m_confirmation, kAlert, this);
    connect(m_confirmationOverlay, &SheetOverlay::dismissRequested, this, &AppCleanerView::closeConfirmation);
    m_confirmationOverlay->show();
    // Raised above the detail sheet, which stays open beneath it.
    m_confirmationOverlay->raise();
}

void AppCleanerView::closeConfirmation() {
    if (m_confirmationOverlay) {
        m_confirmationOverlay->hide();
        m_confirmationOverlay->deleteLater();
    }
    m_confirmationOverlay = nullptr;
    m_confirmation = nullptr;
}

void AppCleanerView::trashFromDetail(const RemovalPlan& plan) {
    // The plan may be the copy held by the confirmation's own callback. It outlives this call
    // because closeConfirmation() only defers the deletion.
    closeConfirmation();
    if (!m_selected) return;
    // The record is fetched before closeDetail(), which clears the selection it comes from.
    const RemovalResult result = m_model->trashFromDetail(detailRecord(), plan);
    if (result.closesDetail) closeDetail();
    showAlert(result.message);
}

void AppCleanerView::showAlert(const QString& message) {
    // At most one message is open at a time. As this clears m_alertMessage, callers must pass a
    // string of their own and not that one.
    dismissAlert();
    m_alertMessage = message;
    m_alert = new CleanerAlert(
        QStringLiteral("App Cleaner"), VisibleText::of(message), {}, QString(), nullptr, [this] { dismissAlert(); },
        this);
    m_alertOverlay = new SheetOverlay(m_alert, kAlert, this);
    connect(m_alertOverlay, &SheetOverlay::dismissRequested, this, &AppCleanerView::dismissAlert);
    m_alertOverlay->show();
    m_alertOverlay->raise();
}

void AppCleanerView::dismissAlert() {
    // Can be called with no alert open, as showAlert() does for the first message; then there is
    // only state to clear.
    m_alertMessage.reset();
    if (m_alertOverlay) {
        m_alertOverlay->hide();
        m_alertOverlay->deleteLater();
    }
    m_alertOverlay = nullptr;
    m_alert = nullptr;
}

}  // namespace vantle
