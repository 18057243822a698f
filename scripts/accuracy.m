function result = accuracy(png)
  % Measures the largest relative error of nufft2_adjoint and nufft2_forward
  % against exact sums, for tol from 1e-20 to 9.99 on both paths, over grid
  % sizes from 1 x 1 to 4096 wide and points spread over three periods.
  % Prints the table of the help texts and, given png, draws error against
  % tol into that file.  Run it through scripts/accuracy.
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
  scale = 2^80;
  rand('seed', 12);  randn('seed', 12);
  nt = numel(tols);  ns = rows(sizes);
  % err(t, s, transform, path): transform 1 adjoint, 2 forward; path 1
  % single (NaN where the tol gives double), 2 double.
  err = NaN(nt, ns, 2, 2);
  for s = 1:ns
    N1 = sizes(s, 1);  N2 = sizes(s, 2);
    K = max(20, min(400, round(2e6 / (N1 * N2))));
    m1 = round((rand(K, 1) - 0.5) * 3 * N1 * 2^20);   % xi1 = m1 / 2^20
    m2 = round((rand(K, 1) - 0.5) * 3 * N2 * 2^20);
    xi1 = m1 / 2^20;  xi2 = m2 / 2^20;
    d = randn(K, 1) + 1i * randn(K, 1);
    f = randn(N2, N1) + 1i * randn(N2, N1);
    A = phases(m2, N2);  B = phases(m1, N1);   % K x N2, K x N1
    F = (A.' * (d .* B)) / (N1 * N2);           % exact adjoint sum
    t = sum((conj(A) * f) .* conj(B), 2);       % exact forward sum
    for n = 1:nt
      tol = tols(n);
      single_path = tol >= 1e-7 && max(N1, N2) < 2^24;
      warning('off', 'gaussgrid:singlePrecisionAccuracy');
      ea = relerr(nufft2_adjoint(xi1, xi2, d, N1, N2, tol), F);
      ef = relerr(nufft2_forward(xi1, xi2, f, tol), t);
      if single_path
        err(n, s, :, 1) = [ea, ef];
        ea = relerr(nufft2_adjoint(xi1, xi2, d * scale, N1, N2, tol) / scale, F);
        ef = relerr(nufft2_forward(xi1, xi2, f * scale, tol) / scale, t);
      end
      err(n, s, :, 2) = [ea, ef];
    end
  end
  result = struct('tols', tols, 'sizes', sizes, 'err', err);
  print_table(result);
  if nargin > 0 && ! isempty(png)
    draw(result, png);
  end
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
end

function draw(r, png)
  % Worst error over the sizes against tol, per transform and path.
  warning('off', 'Octave:gnuplot-graphics');
  warning('off', 'print:nogs');
  graphics_toolkit('gnuplot');
  h = figure('visible', 'off', 'position', [0 0 900 600]);
  single_err = zeros(numel(r.tols), 2);  double_err = single_err;
  for n = 1:numel(r.tols)
    [s, d] = worst(r, n);
    single_err(n, :) = s;  double_err(n, :) = d;
  end
  loglog(r.tols, double_err(:, 1), 'b-o', r.tols, double_err(:, 2), 'c-s', ...
         r.tols, single_err(:, 1), 'r-o', r.tols, single_err(:, 2), 'm-s', ...
         r.tols, r.tols, 'k--');
  grid on;
  xlabel('tol');
  ylabel('largest error / largest value');
  title('Accuracy against exact sums: worst of the sizes from 1 x 1 to 4096 wide');
  legend('adjoint, double', 'forward, double', 'adjoint, single', 'forward, single', ...
         'error = tol', 'location', 'northwest');
  axis([1e-21 20 1e-16 1e3]);
  set(gca, 'xtick', 10.^(-20:2:0), 'xticklabel', arrayfun(@(e) sprintf('1e%d', e), -20:2:0, 'uniformoutput', false), 'ytick', 10.^(-16:2:2));
  dir = fileparts(png);
  if ! isempty(dir) && ! exist(dir, 'dir')
    mkdir(dir);
  end
  print(h, png, '-dpngcairo', '-r100');
  close(h);
end
