function result = accuracy(png, result)
  % Measures the largest relative error of nufft2_adjoint and nufft2_forward
  % against exact sums, for tol from 1e-20 to 9.99 on both paths, over grid
  % sizes from 1 x 1 to 4096 wide and 10^4 points spread over three periods,
  % the worst of four draws of points and values per size.
  % Prints the table of the help texts and, given png, draws error against
  % tol into that file.  Run it through scripts/accuracy.  Given a result
  % of an earlier run, it only prints and draws that.
  %
  % The double-precision path at tol >= 1e-7 is reached by scaling the data
  % by 2^80, beyond what floats carry; the scaling is exact, and so is
  % undoing it.  The points are multiples of 2^-20, so that the phases of
  % the exact sums are reduced exactly and the reference is good to about
  % 1e-15 on every size.
  % N1 x N2; the last two only show how the float path's error keeps
  % growing with the width.
  sizes = [1 1; 3 2; 7 5; 16 12; 64 48; 256 256; 1024 1024; 1024 2; 4096 2; 2 4096; ...
           4096 16; 16384 2; 65536 2];
  % Three per decade, the two sides of the switch, and the top of the range.
  tols = sort([kron(10.^(-20:0), [1 2 5]), 9.9e-8, 9.99]);
  if nargin > 1
    print_table(result);
    draw(result, png);
    return;
  end
  scale = 2^80;
  K = 1e4;  draws = 4;
  rand('seed', 12);  randn('seed', 12);
  nt = numel(tols);  ns = rows(sizes);
  % err(t, s, transform, path): transform 1 adjoint, 2 forward; path 1
  % single (NaN where the tol gives double), 2 double; worst of the draws.
  err = NaN(nt, ns, 2, 2);
  warning('off', 'gaussgrid:nufft2_adjoint:singlePrecisionAccuracy');
  warning('off', 'gaussgrid:nufft2_forward:singlePrecisionAccuracy');
  for s = 1:ns
    N1 = sizes(s, 1);  N2 = sizes(s, 2);
    for draw = 1:draws
      m1 = round((rand(K, 1) - 0.5) * 3 * N1 * 2^20);   % xi1 = m1 / 2^20
      m2 = round((rand(K, 1) - 0.5) * 3 * N2 * 2^20);
      xi1 = m1 / 2^20;  xi2 = m2 / 2^20;
      d = randn(K, 1) + 1i * randn(K, 1);
      f = randn(N2, N1) + 1i * randn(N2, N1);
      [F, t] = exact_sums(m1, m2, d, f, N1, N2);
      for n = 1:nt
        tol = tols(n);
        single_path = tol >= 1e-7 && max(N1, N2) < 2^24;
        ea = relerr(nufft2_adjoint(xi1, xi2, d, N1, N2, tol), F);
        ef = relerr(nufft2_forward(xi1, xi2, f, tol), t);
        if single_path
          err(n, s, :, 1) = max(reshape(err(n, s, :, 1), 1, 2), [ea, ef]);
          ea = relerr(nufft2_adjoint(xi1, xi2, d * scale, N1, N2, tol) / scale, F);
          ef = relerr(nufft2_forward(xi1, xi2, f * scale, tol) / scale, t);
        end
        err(n, s, :, 2) = max(reshape(err(n, s, :, 2), 1, 2), [ea, ef]);
      end
    end
  end
  result = struct('tols', tols, 'sizes', sizes, 'err', err);
  print_table(result);
  if nargin > 0 && ! isempty(png)
    draw(result, png);
  end
end

function [F, t] = exact_sums(m1, m2, d, f, N1, N2)
  % The exact adjoint sum F (N2 x N1) and forward sum t (K x 1), over parts
  % of the points small enough that the phase matrices stay near 64 MB.
  K = numel(m1);
  part = max(1, floor(4e6 / (N1 + N2)));
  F = zeros(N2, N1);  t = zeros(K, 1);
  for first = 1:part:K
    k = first:min(K, first + part - 1);
    A = phases(m2(k), N2);  B = phases(m1(k), N1);   % part x N2, part x N1
    F += A.' * (d(k) .* B);
    t(k) = sum((conj(A) * f) .* conj(B), 2);
  end
  F /= N1 * N2;
end

function E = phases(m, N)
  % exp(2 pi i j m / (N 2^20)) for j = -floor(N/2) .. N - 1 - floor(N/2),
  % with the product j*m reduced exactly (it is an integer below 2^53).
  j = (0:N-1) - floor(N/2);
  E = exp(2i * pi * (mod(m * j, N * 2^20) / (N * 2^20)));
end

function e = relerr(a, b)
  e = max(abs(a(:) - b(:))) / max(abs(b(:)));
end

function [s, d] = worst(r, n)
  % Worst errors at tol n over the sizes up to 4096 wide, single and double
  % path, [adjoint; forward].
  upto = max(r.sizes, [], 2) <= 4096;
  s = squeeze(max(r.err(n, upto, :, 1), [], 2));
  d = squeeze(max(r.err(n, upto, :, 2), [], 2));
end

function print_table(r)
  fprintf(['largest relative error, adjoint / forward, worst over the sizes up to 4096 wide;\n' ...
           'then the single path per size (worse of the two transforms)\n']);
  fprintf('%9s  %-21s  %-21s  %s\n', 'tol', 'single path', 'double path', 'single, per size');
  for n = 1:numel(r.tols)
    [s, d] = worst(r, n);
    fprintf('%9.3g  %9.2g %9.2g    %9.2g %9.2g  ', r.tols(n), s(1), s(2), d(1), d(2));
    if ! isnan(s(1))
      fprintf(' %7.1e', max(r.err(n, :, :, 1), [], 3));
    end
    fprintf('\n');
  end
  fprintf('sizes (N1 x N2):');
  fprintf(' %dx%d', r.sizes.');
  fprintf('\n');
  % The float path's rounding against the wider side, for the model
  % max(floor, per_cell * max(N1, N2)) that the warning uses.
  wide = max(r.sizes, [], 2);
  low = r.tols >= 1e-7 & r.tols <= 1e-6;   % where rounding, not truncation, dominates
  single_worst = squeeze(max(max(r.err(low, :, :, 1), [], 3), [], 1));
  fprintf('single path, worst over 1e-7 <= tol <= 1e-6 per size: error, error / max(N1, N2)\n');
  for s = 1:rows(r.sizes)
    fprintf('  %6d x %-6d  %8.2e  %8.2e\n', r.sizes(s, 1), r.sizes(s, 2), single_worst(s), ...
            single_worst(s) / wide(s));
  end
end

function draw(r, png)
  % Worst error over the sizes against tol, per transform and path.
  warning('off', 'Octave:gnuplot-graphics');
  warning('off', 'print:nogs');
  graphics_toolkit('gnuplot');
  h = figure('visible', 'off', 'position', [0 0 1100 650]);
  single_err = zeros(numel(r.tols), 2);  double_err = single_err;
  for n = 1:numel(r.tols)
    [s, d] = worst(r, n);
    single_err(n, :) = s;  double_err(n, :) = d;
  end
  % Colours of distinct lightness, and distinct markers and line styles,
  % so that the curves stay apart in grey as well.  Drawn against log10 on
  % linear axes: gnuplot drops the labels of log ticks below about 1e-16.
  style = {{'-', 'o', [0.00 0.20 0.60]}, {'--', 's', [0.95 0.60 0.10]}, ...
           {'-.', '^', [0.65 0.00 0.00]}, {':', 'v', [0.35 0.75 0.35]}};
  curves = log10([double_err, single_err]);
  x = log10(r.tols);
  hold on;
  for c = 1:4
    plot(x, curves(:, c), 'linestyle', style{c}{1}, 'marker', style{c}{2}, ...
         'color', style{c}{3}, 'markerfacecolor', style{c}{3}, 'linewidth', 1.5, ...
         'markersize', 5);
  end
  plot(x, x, 'k--', 'linewidth', 1);
  hold off;
  grid on;
  xlabel('tol');
  ylabel('largest error / largest value');
  title('Accuracy against exact sums: worst of the sizes from 1 x 1 to 4096 wide, K = 10^4');
  legend('adjoint, double', 'forward, double', 'adjoint, single', 'forward, single', ...
         'error = tol', 'location', 'northwest');
  axis([-20.5 1.3 -16 3.5]);
  decade = @(e) arrayfun(@(k) sprintf('1e%d', k), e, 'uniformoutput', false);
  set(gca, 'xtick', -20:1, 'xticklabel', decade(-20:1), ...
           'ytick', -16:3, 'yticklabel', decade(-16:3), 'fontsize', 9);
  dir = fileparts(png);
  if ! isempty(dir) && ! exist(dir, 'dir')
    mkdir(dir);
  end
  print(h, png, '-dpngcairo', '-r100');
  close(h);
end
