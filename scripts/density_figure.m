function density_figure(png)
  % Weights of nufft2_density on a radial and on a spiral trajectory
  % (N = 128, default iterations and tol) against the analytic |k| ramp:
  % prints their ratio to the ramp by bands of |k| and draws weights and
  % ratios against |k| into png, off screen with the gnuplot toolkit.  Run
  % it from the project root with the modules and the toolbox on the path:
  %   octave-cli --eval "addpath('build/octave'); addpath('scripts'); density_figure('docs/density.png')"
  N = 128;  R = N / 2;
  % Radial: P spokes through the centre at equal angles, points dr apart;
  % point k stands for the area pi |k| dr / P.
  P = 201;  dr = 0.5;
  r = ((0:2*R/dr-1) - R/dr + 0.5) * dr;
  a = (0:P-1) * pi / P;
  rad.xi1 = r(:) * cos(a);  rad.xi2 = r(:) * sin(a);
  rad.ramp = @(k) pi * k * dr / P;
  rad.name = sprintf('radial: %d spokes of %d points', P, numel(r));
  % Spiral: I interleaved Archimedean arms of L turns out to R, S points
  % each, equally spaced in the parameter t; neighbouring arms are
  % R / (L I) = 1 apart, and the points along an arm R sqrt(1 + (2 pi L t)^2)
  % / S, so point k stands for about 2 pi R |k| / (I S) away from the centre.
  I = 16;  L = 4;  S = 1600;
  t = ((0:S-1)' + 0.5) / S;
  z = (R * t) .* exp(1i * (2 * pi * L * t + 2 * pi * (0:I-1) / I));
  spi.xi1 = real(z);  spi.xi2 = imag(z);
  spi.ramp = @(k) 2 * pi * R * k / (I * S);
  spi.name = sprintf('spiral: %d arms of %d turns, %d points each', I, L, S);

  cases = {rad, spi};
  bands = [0 1; 1 3; 3 R-8; R-8 R-3; R-3 R-1; R-1 R];
  for c = 1:2
    tr = cases{c};
    tic;
    [w, change] = nufft2_density(tr.xi1, tr.xi2, N, N);
    seconds = toc;
    k = hypot(tr.xi1(:), tr.xi2(:));
    ratio = w ./ tr.ramp(k);
    printf('%s, K = %d, N = %d: %.2f s; change per iteration %s\n', tr.name, numel(w), N, ...
           seconds, sprintf('%.1e ', change));
    for b = 1:rows(bands)
      in = k >= bands(b, 1) & k < bands(b, 2);
      printf('  |k| in [%4.1f, %4.1f): w / ramp %.3f .. %.3f, median %.4f\n', bands(b, :), ...
             min(ratio(in)), max(ratio(in)), median(ratio(in)));
    end
    cases{c}.w = w;  cases{c}.k = k;  cases{c}.ratio = ratio;
  end
  if nargin > 0
    draw(cases, R, png);
  end
end

function draw(cases, R, png)
  warning('off', 'Octave:gnuplot-graphics');
  warning('off', 'print:nogs');
  graphics_toolkit('gnuplot');
  h = figure('visible', 'off', 'position', [0 0 1100 750]);
  blue = [0.00 0.20 0.60];  orange = [0.95 0.60 0.10];
  for c = 1:2
    tr = cases{c};
    subplot(2, 2, c);
    plot(tr.k, tr.w, '.', 'color', blue, 'markersize', 2);
    hold on;
    plot([0 R], tr.ramp([0 R]), '-', 'color', orange, 'linewidth', 2);
    hold off;
    grid on;
    axis([0 R 0 1.3 * tr.ramp(R)]);
    xlabel('|k| (grid units)');
    ylabel('weight');
    title(tr.name);
    legend({'nufft2_density', 'analytic |k| ramp'}, 'location', 'northwest', 'interpreter', 'none');
    subplot(2, 2, c + 2);
    plot(tr.k, tr.ratio, '.', 'color', blue, 'markersize', 2);
    hold on;
    plot([0 R], [1 1], '-', 'color', orange, 'linewidth', 2);
    hold off;
    grid on;
    axis([0 R 0 2]);
    xlabel('|k| (grid units)');
    ylabel('weight / ramp');
  end
  dir = fileparts(png);
  if ! isempty(dir) && ! exist(dir, 'dir')
    mkdir(dir);
  end
  print(h, png, '-dpngcairo', '-r100');
  close(h);
end
