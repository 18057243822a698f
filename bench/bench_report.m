function bench_report(files, png, cpu)
%BENCH_REPORT  Prints the whole-call figures of bench_calls side by side.
%
%   bench_report(files, png, cpu)
%
%   files: the outputs of bench_calls, the literal call first (scalar
%   path, one thread), then the builds to compare with it (e.g. the fast
%   default, the threaded build on all cores).  Prints markdown tables:
%   the transforms with their time ratio to the literal call and the host
%   sort's share of the forward call, then the dense plug-ins next to the
%   host expressions they replace.  Writes png: time per call against K at
%   N = 256 and the default tolerance, one line per file, titled with cpu.

  runs = cellfun(@read_rows, files);
  labels = arrayfun(@(r) r.meta.label, runs, 'UniformOutput', false);

  printf('Whole calls under Octave %s, medians.  literal: the modules on the scalar path\n', ...
         runs(1).meta.octave);
  printf('(GAUSSGRID_SIMD=scalar); one thread for modules, BLAS and FFT unless a count is given.\n\n');

  head = {'call', 'N', 'K', 'tol'};
  for r = 1:numel(runs)
    head{end + 1} = labels{r};
    if (r > 1)
      head{end + 1} = [labels{r} ' / ' labels{1}];
    end
  end
  head = [head, {'host sort', 'sort share'}];
  print_row(head);
  print_rule(numel(head));
  calls = runs(1).calls;
  for c = 1:numel(calls.name)
    name = calls.name{c};  N = calls.N(c);  K = calls.K(c);  tol = calls.tol(c);
    if (! table_case(runs(1), N, K))
      continue;
    end
    cells = {name, sprintf('%d', N), count_text(K), tol_text(tol)};
    t = arrayfun(@(r) call_time(r, name, N, K, tol), runs);
    for r = 1:numel(runs)
      cells{end + 1} = time_text(t(r));
      if (r > 1)
        cells{end + 1} = sprintf('%.2f', t(r) / t(1));
      end
    end
    if (strcmp(name, 'nufft2_forward'))
      s = arrayfun(@(r) sort_time(r, N, K), runs);
      share = strjoin(arrayfun(@(r) sprintf('%.0f%%', 100 * s(r) / t(r)), 1:numel(runs), ...
                               'UniformOutput', false), ' / ');
      cells = [cells, {time_text(s(1)), share}];
    else
      cells = [cells, {'', ''}];
    end
    print_row(cells);
  end
  printf('\nsort share: the host''s [~, i] = sort(keys) of the same K keys timed apart, as a share\n');
  printf('of the forward call (%s).\n\n', strjoin(labels, ' / '));

  printf('Dense plug-ins next to the host expressions they replace (A*B; A*(P.*w) and\n');
  printf('B*(P.*w); ones(m, L)), timed in the same processes; "/ host" columns are time / host\n');
  printf('time at the same thread count.\n\n');
  threads = arrayfun(@(r) str2double(r.meta.threads), runs);
  [~, hostRuns] = unique(threads, 'first');
  hostRuns = sort(hostRuns(:)');
  head = [{'call', 'case'}, labels];
  for r = hostRuns
    head{end + 1} = sprintf('host, %d thread%s', threads(r), plural(threads(r)));
  end
  for r = 1:numel(runs)
    head{end + 1} = [labels{r} ' / host'];
  end
  print_row(head);
  print_rule(numel(head));
  dense = runs(1).dense;
  for c = 1:numel(dense.name)
    name = dense.name{c};  label = dense.label{c};
    t = arrayfun(@(r) dense_time(r.dense, name, label), runs);
    h = arrayfun(@(r) dense_time(r.host, name, label), runs);
    cells = [{name, label}, arrayfun(@time_text, t, 'UniformOutput', false), ...
             arrayfun(@time_text, h(hostRuns), 'UniformOutput', false), ...
             arrayfun(@(r) sprintf('%.2f', t(r) / h(r)), 1:numel(runs), 'UniformOutput', false)];
    print_row(cells);
  end
  printf('\n');

  plot_counts(runs, labels, png, cpu);
end

% --- reading

function run = read_rows(file)
  f = fopen(file, 'r');
  if (f < 0)
    error('bench_report: cannot read %s', file);
  end
  run.meta = struct('label', file, 'octave', version());
  run.calls = struct('name', {{}}, 'N', [], 'K', [], 'tol', [], 't', []);
  run.sort = struct('N', [], 'K', [], 't', []);
  run.dense = struct('name', {{}}, 'label', {{}}, 't', []);
  run.host = run.dense;
  run.table = zeros(0, 2);
  while (true)
    line = fgetl(f);
    if (! ischar(line))
      break;
    end
    c = strsplit(line, "\t");
    switch (c{1})
      case 'meta'
        run.meta.(c{2}) = strjoin(c(3:end), "\t");
      case 'calls'
        run.calls.name{end + 1} = c{2};
        run.calls.N(end + 1) = str2double(c{3});
        run.calls.K(end + 1) = str2double(c{4});
        run.calls.tol(end + 1) = str2double(c{5});
        run.calls.t(end + 1) = str2double(c{6});
      case 'sort'
        run.sort.N(end + 1) = str2double(c{3});
        run.sort.K(end + 1) = str2double(c{4});
        run.sort.t(end + 1) = str2double(c{6});
      case 'table'
        run.table(end + 1, :) = [str2double(c{2}), str2double(c{3})];
      case {'dense', 'host'}
        run.(c{1}).name{end + 1} = c{2};
        run.(c{1}).label{end + 1} = c{3};
        run.(c{1}).t(end + 1) = str2double(c{4});
    end
  end
  fclose(f);
end

function yes = table_case(run, N, K)
  yes = isempty(run.table) || any(run.table(:, 1) == N & run.table(:, 2) == K);
end

function t = call_time(run, name, N, K, tol)
  k = find(strcmp(run.calls.name, name) & run.calls.N == N & run.calls.K == K & run.calls.tol == tol, 1);
  t = NaN;
  if (! isempty(k))
    t = run.calls.t(k);
  end
end

function t = sort_time(run, N, K)
  k = find(run.sort.N == N & run.sort.K == K, 1);
  t = NaN;
  if (! isempty(k))
    t = run.sort.t(k);
  end
end

function t = dense_time(rows, name, label)
  k = find(strcmp(rows.name, name) & strcmp(rows.label, label), 1);
  t = NaN;
  if (! isempty(k))
    t = rows.t(k);
  end
end

% --- printing

function s = plural(n)
  s = '';
  if (n != 1)
    s = 's';
  end
end

function s = time_text(t)
  if (isnan(t))
    s = '';
  elseif (t >= 1)
    s = sprintf('%.3f s', t);
  else
    s = sprintf('%.4g ms', 1e3 * t);
  end
end

function s = count_text(K)
  % 1e5, 3e4, or the count itself when it is not one digit times a power of ten.
  e = floor(log10(K));
  d = K / 10 ^ e;
  if (d == round(d))
    s = sprintf('%de%d', d, e);
  else
    s = sprintf('%d', K);
  end
end

function s = tol_text(tol)
  if (tol == 0)
    s = 'default';
  else
    s = regexprep(sprintf('%g', tol), 'e([-+])0', 'e$1');
  end
end

function print_row(cells)
  printf('|');
  printf(' %s |', cells{:});
  printf('\n');
end

function print_rule(n)
  printf('|%s\n', repmat('---|', 1, n));
end

% --- the plot

function plot_counts(runs, labels, png, cpu)
  % Headless: gnuplot draws the PNG itself (its pngcairo terminal), without
  % a display or Ghostscript.
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');
  % 1100 x 480 pixels: paper size in points, printed at 72 dpi.
  fig = figure('visible', 'off', 'position', [0 0 1100 480], 'paperunits', 'points', ...
               'paperposition', [0 0 1100 480]);
  names = {'nufft2_adjoint', 'nufft2_forward'};
  styles = {'-o', '-s', '-^', '-d', '-v'};
  counts = [];
  for p = 1:2
    axes('position', [0.07 + 0.49 * (p - 1), 0.17, 0.41, 0.73]);
    for r = 1:numel(runs)
      c = runs(r).calls;
      k = find(strcmp(c.name, names{p}) & c.N == 256 & c.tol == 0);
      [K, order] = sort(c.K(k));
      loglog(K, c.t(k(order)), styles{mod(r - 1, numel(styles)) + 1}, 'linewidth', 1.5);
      hold on;
      counts = union(counts, K);
    end
    hold off;
    grid on;
    if (! isempty(counts))
      set(gca, 'xlim', [min(counts) / 1.2, max(counts) * 1.2], 'xtick', counts, ...
          'xticklabel', arrayfun(@count_text, counts, 'UniformOutput', false));
    end
    xlabel('K (points)');
    ylabel('seconds per call');
    title(sprintf('%s, 256 x 256, default tol', names{p}), 'interpreter', 'none');
    legend(labels, 'location', 'northwest', 'interpreter', 'none');
  end
  axes('position', [0 0.01 1 0.05], 'visible', 'off');
  text(0.5, 0.5, ['one thread unless marked; ' cpu], 'horizontalalignment', 'center', ...
       'interpreter', 'none');
  print(fig, png, '-dpngcairo', '-r72');
  close(fig);
end
