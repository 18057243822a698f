function bench_targets_report(file, cores, machine)
%BENCH_TARGETS_REPORT  Prints the thread targets and the vector units (markdown).
%
%   bench_targets_report(file, cores, machine)
%
%   Reads the rows bench_targets wrote to file, labelled
%   '<setting>:<round>' with setting t1 (one thread), t8 (eight), tall
%   (`cores` threads) or u-<unit> (one thread, GAUSSGRID_SIMD=<unit>), the
%   settings of a round run one after another.  Prints per call and size
%   the median over the rounds of each round's 8-thread time over its
%   1-thread time (and all cores' over one), next to the targets, and per
%   kernel family the unit the modules chose and every unit's median
%   1-thread time.

  fid = fopen(file, 'r');
  if (fid < 0)
    error('bench_targets_report: cannot read %s', file);
  end
  cols = textscan(fid, '%s %s %d %d %f %s', 'Delimiter', '\t');
  fclose(fid);
  [lab, call, N, K, sec, unit] = cols{:};
  N = double(N);  K = double(K);
  setting = regexprep(lab, ':.*$', '');
  round = str2double(regexprep(lab, '^.*:', ''));
  printf('Machine: %s.  Whole calls under Octave, K = %d, default tol; each figure is the median over %d rounds of the ratio within a round (paired).\n\n', ...
         machine, K(1), numel(unique(round)));
  % call, N, threads setting, target
  targets = {'nufft2_adjoint', 256, 't8', 0.175; 'nufft2_adjoint', 256, 'tall', 0.11;
             'nufft2_forward', 256, 't8', 0.15;
             'nufft2_adjoint', 1024, 't8', 0.26; 'nufft2_forward', 1024, 't8', 0.21};
  names = struct('t8', '8 threads', 'tall', sprintf('%d threads', cores));
  printf('| call | N | threads | 1 thread (s) | threaded (s) | threaded / 1 thread | target | met |\n');
  printf('|---|---|---|---|---|---|---|---|\n');
  for i = 1:rows(targets)
    [c, n, s, goal] = targets{i, :};
    one = pick(setting, call, N, round, sec, 't1', c, n);
    many = pick(setting, call, N, round, sec, s, c, n);
    if (isempty(one) || isempty(many))
      continue;
    end
    [~, ia, ib] = intersect(one(:, 1), many(:, 1));
    ratio = median(many(ib, 2) ./ one(ia, 2));
    met = 'no';
    if (ratio <= goal)
      met = 'yes';
    end
    printf('| %s | %d | %s | %.3f | %.3f | **%.3f** | <= %.3f | %s |\n', c, n, names.(s), ...
           median(one(:, 2)), median(many(:, 2)), ratio, goal, met);
  end
  printf('\n');

  % The unit of each family: the one the modules report on the t1 rows,
  % and every forced unit's 1-thread time.
  forced = unique(setting(strncmp(setting, 'u-', 2)));
  if (isempty(forced))
    return;
  end
  families = {'nufft2_adjoint', 'spreading'; 'nufft2_forward', 'interpolation'};
  printf('| family (call, N = 256, 1 thread) | unit chosen | chosen (s) |');
  for u = 1:numel(forced)
    printf(' %s (s) |', forced{u}(3:end));
  end
  printf('\n|---|---|---|');
  printf('%s', repmat('---|', 1, numel(forced)));
  printf('\n');
  for f = 1:rows(families)
    [c, fam] = families{f, :};
    sel = strcmp(setting, 't1') & strcmp(call, c) & N == 256;
    chosen = unique(unit(sel));
    printf('| %s (%s) | %s | %.3f |', fam, c, strjoin(chosen', ', '), median(sec(sel)));
    for u = 1:numel(forced)
      v = sec(strcmp(setting, forced{u}) & strcmp(call, c) & N == 256);
      printf(' %.3f |', median(v));
    end
    printf('\n');
  end
  printf('\n');
end

% Rows [round, seconds] of one setting, call and size.
function m = pick(setting, call, N, round, sec, s, c, n)
  sel = strcmp(setting, s) & strcmp(call, c) & N == n;
  m = [round(sel), sec(sel)];
end
