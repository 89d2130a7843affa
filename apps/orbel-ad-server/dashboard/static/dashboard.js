// The reports dashboard: reads the server's /api/ answers and draws them. Every value goes
// into the page as text (textContent, attributes), never as markup, so a report message
// holding "<script>" shows as those characters.
'use strict';

const SVG = 'http://www.w3.org/2000/svg';
const REFRESH_MS = 30000;
const MAX_COLUMNS = 240; // chart columns; a longer range draws several minutes per column
const TYPES = [['0', 'Banner'], ['1', 'Interstitial'], ['2', 'Reward']];
const SOURCES = [['0', 'OrbelAds (house)'], ['1', 'AdMob (network)'], ['2', 'AppLovin (network)'], ['-1', 'none']];

let actionNames = [];

function byId(id) { return document.getElementById(id); }

// An element with attributes and children (texts become text nodes).
function make(tag, attributes = {}, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, String(value));
  element.append(...children.map((child) => (child instanceof Node ? child : String(child))));
  return element;
}

function makeSvg(tag, attributes = {}, text) {
  const element = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, String(value));
  if (text !== undefined) element.textContent = String(text);
  return element;
}

function percent(rate) { return rate === null || rate === undefined ? '–' : (rate * 100).toFixed(1) + ' %'; }

function paidText(paid) {
  return paid.map((total) => total.amount + ' ' + total.currency).join(', ') || '–';
}

function actionClass(name) { return 'action-' + (actionNames.indexOf(name) + 1); }

// The chosen range as from/to query parameters (to stays open: up to now).
function rangeParameters() {
  const params = new URLSearchParams();
  const app = byId('app').value;
  if (app) params.set('app', app);
  const spans = { hour: 3600e3, day: 86400e3 };
  const span = spans[byId('range').value];
  if (span) params.set('from', new Date(Date.now() - span).toISOString());
  return params;
}

async function getJson(path, params) {
  const response = await fetch(path + '?' + params.toString(), { headers: { Accept: 'application/json' } });
  const body = await response.json();
  if (!response.ok) throw new Error(path + ': ' + (body.error || response.status));
  return body;
}

function fillSelect(select, options) {
  const chosen = select.value;
  while (select.options.length > 1) select.remove(1);
  for (const [value, label] of options) select.append(make('option', { value }, label));
  if ([...select.options].some((option) => option.value === chosen)) select.value = chosen;
}

function countCell(counts, name) {
  const count = counts[name] || 0;
  return make('td', { 'data-action': name, class: count === 0 ? 'zero' : '' }, count);
}

function totalsRow(group, cells, attributes) {
  const row = make('tr', attributes, ...cells);
  row.append(make('td', { 'data-field': 'reports' }, group.reports),
    make('td', { 'data-rate': 'fill' }, percent(group.fill)),
    make('td', { 'data-rate': 'showThrough' }, percent(group.showThrough)),
    make('td', { 'data-rate': 'clickThrough' }, percent(group.clickThrough)),
    make('td', { 'data-field': 'paid' }, group.paid ? paidText(group.paid) : ''));
  for (const name of actionNames) row.append(countCell(group.actions, name));
  return row;
}

function drawTotals(summary) {
  const table = byId('totals');
  const head = make('tr', {}, make('th', { class: 'text' }, 'Type'), make('th', { class: 'text' }, 'Provider'));
  head.append(make('th', {}, 'reports'), make('th', {}, 'fill'), make('th', {}, 'show-through'),
    make('th', {}, 'click-through'), make('th', {}, 'paid'));
  for (const name of actionNames) head.append(make('th', {}, name));
  table.tHead.replaceChildren(head);
  const rows = summary.groups.map((group) => totalsRow(group, [make('td', { class: 'text' }, group.typeName),
    make('td', { class: 'text' }, group.sourceName + ' (' + group.provider + ')')],
  { 'data-type': group.type, 'data-source': group.source }));
  rows.push(totalsRow(summary.total, [make('td', { class: 'text' }, 'All'), make('td', { class: 'text' }, '')],
    { class: 'total', 'data-total': '' }));
  table.tBodies[0].replaceChildren(...rows);
  const range = summary.from ? 'since ' + summary.from : 'all time';
  byId('total-line').textContent = summary.total.reports + ' reports, ' + range + (summary.app ? ', app ' + summary.app : ', all apps');
}

// Minute texts ("2026-12-23T02:23") from the first to the last, every minute.
function minutesBetween(first, last) {
  const minutes = [];
  for (let t = Date.parse(first + 'Z'); t <= Date.parse(last + 'Z'); t += 60e3) {
    minutes.push(new Date(t).toISOString().slice(0, 16));
  }
  return minutes;
}

function drawChart(series) {
  const chart = byId('chart');
  const legend = byId('legend');
  const seen = series.minutes;
  if (seen.length === 0) {
    chart.replaceChildren(make('p', { class: 'quiet' }, 'No reports in this range.'));
    legend.replaceChildren();
    return;
  }
  // From the first minute with reports to now (or to the last one, when it lies ahead).
  const now = series.now.slice(0, 16);
  const minutes = minutesBetween(seen[0].minute, now > seen[seen.length - 1].minute ? now : seen[seen.length - 1].minute);
  const perColumn = Math.max(1, Math.ceil(minutes.length / MAX_COLUMNS));
  const columns = Math.ceil(minutes.length / perColumn);
  const index = new Map(minutes.map((minute, i) => [minute, Math.floor(i / perColumn)]));
  const counts = new Map();
  for (const point of seen) {
    for (const [name, count] of Object.entries(point.actions)) {
      if (!counts.has(name)) counts.set(name, new Array(columns).fill(0));
      counts.get(name)[index.get(point.minute)] += count;
    }
  }
  // Stacked bars: each column holds one bar per action, in action order.
  let top = 1;
  for (let i = 0; i < columns; i++) {
    let sum = 0;
    for (const values of counts.values()) sum += values[i];
    top = Math.max(top, sum);
  }
  const width = 900; const height = 240; const left = 44; const bottom = 22; const right = 8; const upper = 8;
  const step = (width - left - right) / columns;
  const y = (v) => height - bottom - (v * (height - bottom - upper)) / top;
  const svg = makeSvg('svg', { viewBox: `0 0 ${width} ${height}`, role: 'img', 'aria-label': 'reports per minute by action' });
  for (const v of top >= 4 ? [0, Math.round(top / 2), top] : [0, top]) {
    svg.append(makeSvg('line', { class: 'grid', x1: left, x2: width - right, y1: y(v), y2: y(v) }),
      makeSvg('text', { x: left - 4, y: y(v) + 4, 'text-anchor': 'end' }, v));
  }
  svg.append(makeSvg('line', { class: 'axis', x1: left, x2: width - right, y1: y(0), y2: y(0) }),
    makeSvg('text', { x: left, y: height - 6 }, minutes[0] + 'Z'),
    makeSvg('text', { x: width - right, y: height - 6, 'text-anchor': 'end' }, minutes[minutes.length - 1] + 'Z'));
  const shown = actionNames.filter((name) => counts.has(name));
  const stacked = new Array(columns).fill(0);
  const bar = Math.max(1, Math.min(step > 4 ? step - 1 : step, 24));
  for (const name of shown) {
    counts.get(name).forEach((v, i) => {
      if (v === 0) return;
      svg.append(makeSvg('rect', { class: 'bar ' + actionClass(name), x: (left + i * step + (step - bar) / 2).toFixed(1),
        y: y(stacked[i] + v).toFixed(1), width: bar.toFixed(1),
        height: (y(stacked[i]) - y(stacked[i] + v)).toFixed(1), 'data-action': name },
      ));
      stacked[i] += v;
    });
  }
  chart.replaceChildren(svg);
  const unit = perColumn === 1 ? 'per minute' : `per ${perColumn} minutes`;
  legend.replaceChildren(...shown.map((name) => make('li', {}, make('span', { class: 'swatch ' + actionClass(name) }),
    name + ' (' + counts.get(name).reduce((a, b) => a + b, 0) + ')')), make('li', { class: 'quiet' }, 'reports ' + unit));
}

function drawRecent(answer) {
  const rows = answer.reports.map((report) => make('tr', { 'data-id': report.id },
    make('td', { class: 'text' }, report.received), make('td', { class: 'text' }, report.app),
    make('td', { class: 'text', 'data-field': 'type' }, report.typeName),
    make('td', { class: 'text', 'data-field': 'source' }, report.sourceName),
    make('td', { class: 'text', 'data-field': 'action' }, report.actionName),
    make('td', { class: 'text' }, report.adId), make('td', { class: 'message', 'data-field': 'message' }, report.message)));
  if (rows.length === 0) rows.push(make('tr', {}, make('td', { class: 'text', colspan: 7 }, 'No reports match.')));
  byId('recent').tBodies[0].replaceChildren(...rows);
}

function drawCatalogue(catalogue) {
  const providers = ['OrbelAds', 'AdMob', 'AppLovin'];
  byId('weights').tHead.replaceChildren(make('tr', {}, make('th', { class: 'text' }, 'Type'),
    ...providers.map((name) => make('th', {}, name))));
  byId('weights').tBodies[0].replaceChildren(...Object.entries(catalogue.providers).map(([type, weights]) =>
    make('tr', { 'data-type': type }, make('td', { class: 'text' }, type), ...providers.map((name) => {
      const entry = weights.find((weight) => weight.provider === name);
      return make('td', { 'data-provider': name }, entry ? entry.weight : '–');
    }))));
  byId('house-ads').replaceChildren(...catalogue.houseAds.map((ad) => {
    const facts = make('dl', {});
    for (const [label, value] of [['type', ad.type], ['app', ad.app], ['version', ad.version], ['weight', ad.weight],
      ['size', ad.width + ' × ' + ad.height], ['served to', ad.servedTo.join(', ')]]) {
      facts.append(make('dt', {}, label), make('dd', {}, value));
    }
    return make('div', { class: 'card', 'data-ad': ad.id }, make('img', { src: ad.image, alt: ad.id, loading: 'lazy' }),
      make('strong', {}, ad.id), facts);
  }));
}

function drawHealth(health) {
  const facts = [['requests', health.requests],
    ['requests per second', health.requestsPerSecond.toFixed(2) + ' (last ' + health.rateSeconds + ' s)'],
    ['reports stored', health.commits.count],
    ['store commit time', health.commits.count === 0 ? '–'
      : `mean ${health.commits.meanMs.toFixed(1)} ms, last ${health.commits.lastMs.toFixed(1)} ms, max ${health.commits.maxMs.toFixed(1)} ms`]];
  byId('health').replaceChildren(...facts.flatMap(([label, value]) => [make('dt', {}, label), make('dd', { 'data-fact': label }, value)]));
  const rows = health.refusals.map((refusal) => make('tr', {}, make('td', { class: 'text' }, refusal.reason), make('td', {}, refusal.count)));
  if (rows.length === 0) rows.push(make('tr', {}, make('td', { class: 'text', colspan: 2 }, 'none')));
  byId('refusals').tBodies[0].replaceChildren(...rows);
}

// Answers can come back out of order (a periodic refresh still in flight when the app or a
// filter changes): each load draws only while it is the newest of its kind, so an older
// answer never overwrites a newer one.
let loadGeneration = 0;
let recentGeneration = 0;

// The table follows the app and range of the load that asks for it (a filter change asks with
// the ones chosen now).
async function loadRecent(range = rangeParameters()) {
  const generation = ++recentGeneration;
  const params = new URLSearchParams(range);
  for (const [field, id] of [['type', 'filter-type'], ['source', 'filter-source'], ['action', 'filter-action']]) {
    if (byId(id).value) params.set(field, byId(id).value);
  }
  params.set('limit', '100');
  const reports = await getJson('/api/reports', params);
  if (generation === recentGeneration) drawRecent(reports);
}

async function load() {
  const generation = ++loadGeneration;
  try {
    const params = rangeParameters();
    const [summary, series] = await Promise.all([getJson('/api/summary', params), getJson('/api/series', params)]);
    if (generation !== loadGeneration) return;
    actionNames = summary.actionNames;
    fillSelect(byId('app'), summary.apps.map((app) => [app, app]));
    fillSelect(byId('filter-action'), actionNames.map((name) => [name, name]));
    drawTotals(summary);
    drawChart(series);
    await loadRecent(params);
    const [catalogue, health] = await Promise.all([getJson('/api/catalog', new URLSearchParams()),
      getJson('/api/health', new URLSearchParams())]);
    if (generation !== loadGeneration) return;
    drawCatalogue(catalogue);
    drawHealth(health);
    byId('error').hidden = true;
    byId('updated').textContent = 'updated ' + summary.now;
    document.body.dataset.loaded = summary.now;
  } catch (error) {
    byId('error').textContent = String(error.message || error);
    byId('error').hidden = false;
  }
}

function start() {
  fillSelect(byId('filter-type'), TYPES);
  fillSelect(byId('filter-source'), SOURCES);
  byId('app').addEventListener('change', load);
  byId('range').addEventListener('change', load);
  byId('refresh').addEventListener('click', load);
  for (const id of ['filter-type', 'filter-source', 'filter-action']) {
    byId(id).addEventListener('change', () => loadRecent(rangeParameters()).catch((error) => {
      byId('error').textContent = String(error.message || error);
      byId('error').hidden = false;
    }));
  }
  load();
  setInterval(load, REFRESH_MS);
}

start();
